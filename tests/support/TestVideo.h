#pragma once
// Writes small test videos: flat grey pictures, each a step lighter than the
// one before, coded with FFmpeg's MPEG-4 part 2 encoder into an .mp4 file.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <string>

namespace eng::test {

// Picture i has the grey level (Y) 30 + (i * greyStep) % 200. Returns an
// empty string on success, else what failed.
inline std::string writeTestVideo(const std::string& path, int width, int height, int fps, int frames, int greyStep = 7) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return "no MPEG-4 encoder";
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()) < 0 || !oc) return "no mp4 muxer";
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 5;
    c->bit_rate = 200000;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    std::string failure;
    AVFrame* f = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&](AVFrame* in) {
        if (avcodec_send_frame(c, in) < 0) return false;
        while (avcodec_receive_packet(c, pkt) == 0) {
            // Without a duration the last picture falls outside the file's
            // edit list and is never shown.
            pkt->duration = 1;
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            if (av_interleaved_write_frame(oc, pkt) < 0) return false;
        }
        return true;
    };
    if (avcodec_open2(c, codec, nullptr) < 0) failure = "cannot open the encoder";
    else if (avcodec_parameters_from_context(st->codecpar, c) < 0) failure = "no parameters";
    else if (st->time_base = c->time_base; avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) failure = "cannot write";
    else if (avformat_write_header(oc, nullptr) < 0) failure = "no header";
    else {
        f->format = c->pix_fmt;
        f->width = width;
        f->height = height;
        av_frame_get_buffer(f, 0);
        for (int i = 0; i < frames && failure.empty(); ++i) {
            av_frame_make_writable(f);
            const int grey = 30 + (i * greyStep) % 200;
            for (int y = 0; y < height; ++y) std::memset(f->data[0] + y * f->linesize[0], grey, size_t(width));
            for (int y = 0; y < height / 2; ++y) {
                std::memset(f->data[1] + y * f->linesize[1], 128, size_t(width / 2));
                std::memset(f->data[2] + y * f->linesize[2], 128, size_t(width / 2));
            }
            f->pts = i;
            if (!drain(f)) failure = "encoding failed";
        }
        if (failure.empty() && !drain(nullptr)) failure = "flush failed";
        if (failure.empty() && av_write_trailer(oc) < 0) failure = "no trailer";
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return failure;
}

}  // namespace eng::test
