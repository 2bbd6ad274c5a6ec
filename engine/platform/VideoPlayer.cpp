#include "engine/platform/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(VideoPlayer, "VideoPlayer", "Component") {
    c.field("url", &VideoPlayer::url);
    c.method("play", &VideoPlayer::play);
    c.method("stop", &VideoPlayer::stop);
}

namespace {
std::string avError(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// A file may only be played from inside the streaming assets folder.
bool insideStreamingAssets(const std::string& file, std::string& why) {
    const std::string root = streamingAssetsPath();
    if (root.empty()) {
        why = "no content pack is open";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path r = fs::weakly_canonical(root, ec);
    if (ec) {
        why = "the streaming assets folder cannot be resolved";
        return false;
    }
    fs::path f = fs::weakly_canonical(file, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    auto [rEnd, fIt] = std::mismatch(r.begin(), r.end(), f.begin(), f.end());
    if (rEnd != r.end() || fIt == f.end()) {
        why = "it is outside the streaming assets folder " + r.string();
        return false;
    }
    return true;
}

// FFmpeg's own messages go to our log, below what a run shows by default:
// the player logs what matters itself, with the file's path.
void forwardAvLog(void* avcl, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_WARNING) return;
    static int prefix = 1;
    char line[1024];
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!text.empty()) logDebug("FFmpeg: ", text);
}

void routeAvLog() {
    static const bool once = [] {
        av_log_set_callback(forwardAvLog);
        return true;
    }();
    (void)once;
}

// Decoders conceal most damage; a run of this many packets that still fail
// means the rest of the file is not worth trying.
constexpr int kMaxBadPackets = 32;

// Pictures the workers convert ahead of the one due: enough to ride out a
// slow picture, few enough to keep the memory small.
constexpr size_t kAhead = 4;
// Workers that convert pictures side by side: converting one costs several
// times what decoding it does.
constexpr int kWorkers = 3;

// Converts a decoded picture to RGBA at w x h (its own size for 0 x 0):
// at its own size, then stretched as the software renderer stretches a
// picture when it draws it (bilinear), so that it shows the same pixels.
// That stretch costs a fraction of what the converter's own scaling does.
bool convert(SwsContext*& sws, const AVFrame* f, int w, int h, std::vector<uint8_t>& out, int& outW, int& outH,
             std::vector<uint8_t>& own) {
    if (w <= 0 || h <= 0) {
        w = f->width;
        h = f->height;
    }
    sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    const bool stretch = w != f->width || h != f->height;
    std::vector<uint8_t>& first = stretch ? own : out;
    first.resize(size_t(f->width) * size_t(f->height) * 4);
    uint8_t* dst[4] = {first.data(), nullptr, nullptr, nullptr};
    int stride[4] = {f->width * 4, 0, 0, 0};
    if (sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride) != f->height) return false;
    if (stretch) {
        out.resize(size_t(w) * size_t(h) * 4);
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(first.data(), f->width, f->height, 32, f->width * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
        const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        if (!ok) return false;
    }
    outW = w;
    outH = h;
    return true;
}
}  // namespace

// A decoded picture, converted by the worker at the size wanted then; its
// decoded frame is kept to convert it again if the wanted size changed.
struct VideoPlayer::Picture {
    AVFrame* frame = nullptr;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool converted = false;
    bool ready = false;  // converted (or failed to be)
    double pts = 0;
    int64_t index = 0;

    Picture() = default;
    Picture(Picture&& o) noexcept { *this = std::move(o); }
    Picture& operator=(Picture&& o) noexcept {
        std::swap(frame, o.frame);
        rgba.swap(o.rgba);
        width = o.width;
        height = o.height;
        converted = o.converted;
        ready = o.ready;
        pts = o.pts;
        index = o.index;
        return *this;
    }
    ~Picture() { av_frame_free(&frame); }
};

struct VideoPlayer::Decoder {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* next = nullptr;  // the picture decodeNext() gave
    double nextPts = 0;
    int64_t decoded = 0;  // pictures decoded so far
    int stream = -1;
    double timeBase = 0;
    double fps = 0;
    bool drained = false;    // the decoder gave its last picture
    bool sentFlush = false;  // end of input told to the decoder
    int badPackets = 0;
    double lastPts = -1;
    std::string file;

    // Shared with the workers, under `mutex`. The workers alone touch the
    // fields above once they run (one at a time, under `decoding`); they
    // are read here only after the last picture was taken.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Picture>> queue;  // in order; each ready once converted
    bool stopWorker = false;
    bool ended = false;  // no more pictures: the end, or `error`
    std::string error;
    int wantWidth = 0, wantHeight = 0;
    std::vector<std::thread> workers;
    // Picture buffers shown and given back, for the workers to fill again
    // (a new one is cleared first, which costs as much as a conversion).
    std::vector<std::vector<uint8_t>> spare;
    std::mutex decoding;  // one worker decodes at a time: pictures come in order
    SwsContext* showSws = nullptr;  // the main thread's, for pictures converted again
    std::vector<uint8_t> showOwnSize;  // a picture at its own size, before a stretch

    // The main thread's: the next picture, taken from the queue, not yet due.
    Picture pending;
    bool havePending = false;
    bool noMore = false;  // the workers ended and the queue is empty

    ~Decoder() {
        stop();
        sws_freeContext(showSws);
        av_frame_free(&next);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&fmt);
    }

    bool open(const std::string& path, std::string& error) {
        file = path;
        int err = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
        if (err < 0) {
            error = avError(err);
            return false;
        }
        if ((err = avformat_find_stream_info(fmt, nullptr)) < 0) {
            error = "no stream information: " + avError(err);
            return false;
        }
        const AVCodec* dec = nullptr;
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
        if (stream < 0 || !dec) {
            error = stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "no video in it";
            return false;
        }
        AVStream* st = fmt->streams[stream];
        codec = avcodec_alloc_context3(dec);
        if (!codec || avcodec_parameters_to_context(codec, st->codecpar) < 0) {
            error = "cannot set up the decoder";
            return false;
        }
        if ((err = avcodec_open2(codec, dec, nullptr)) < 0) {
            error = "cannot open the decoder: " + avError(err);
            return false;
        }
        if (codec->width <= 0 || codec->height <= 0 || codec->width > 16384 || codec->height > 16384) {
            error = "bad picture size";
            return false;
        }
        packet = av_packet_alloc();
        next = av_frame_alloc();
        if (!packet || !next) {
            error = "out of memory";
            return false;
        }
        timeBase = av_q2d(st->time_base);
        AVRational rate = av_guess_frame_rate(fmt, st, nullptr);
        fps = (rate.num > 0 && rate.den > 0) ? av_q2d(rate) : 0;
        if (!(fps > 0 && fps < 1000)) fps = 25;
        return true;
    }

    double length() const {
        AVStream* st = fmt->streams[stream];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0) return double(st->duration) * timeBase;
        if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) return double(fmt->duration) / AV_TIME_BASE;
        return 0;
    }

    uint64_t frameCount() const {
        AVStream* st = fmt->streams[stream];
        if (st->nb_frames > 0) return uint64_t(st->nb_frames);
        return uint64_t(std::llround(length() * fps));
    }

    // Decodes the next picture into `next`. False at the end of the video or
    // when the rest cannot be decoded (then `error` says why).
    bool decodeNext(std::string& error) {
        for (;;) {
            int err = avcodec_receive_frame(codec, next);
            if (err == 0) {
                int64_t ts = next->best_effort_timestamp;
                if (ts == AV_NOPTS_VALUE) ts = next->pts;
                double pts = ts != AV_NOPTS_VALUE ? (double(ts) - startTime()) * timeBase : double(decoded) / fps;
                // Pictures must move forward; a damaged stamp does not go back.
                if (pts <= lastPts) pts = lastPts + 1.0 / fps;
                nextPts = pts;
                lastPts = pts;
                ++decoded;
                return true;
            }
            if (err == AVERROR_EOF) {
                drained = true;
                return false;
            }
            if (err != AVERROR(EAGAIN)) {
                error = "decoding failed: " + avError(err);
                return false;
            }
            if (sentFlush) {
                drained = true;
                return false;
            }
            // The decoder wants input.
            err = av_read_frame(fmt, packet);
            if (err < 0) {
                // End of the file (or a read error, which ends it the same way).
                if (err != AVERROR_EOF) logWarning("Video ", file, ": read failed: ", avError(err));
                avcodec_send_packet(codec, nullptr);
                sentFlush = true;
                continue;
            }
            if (packet->stream_index == stream) {
                err = avcodec_send_packet(codec, packet);
                if (err < 0 && err != AVERROR(EAGAIN)) {
                    if (badPackets == 0) logWarning("Video ", file, ": damaged data: ", avError(err));
                    if (++badPackets >= kMaxBadPackets) {
                        av_packet_unref(packet);
                        error = "too much damaged data";
                        return false;
                    }
                } else {
                    badPackets = 0;
                }
            }
            av_packet_unref(packet);
        }
    }

    double startTime() const {
        AVStream* st = fmt->streams[stream];
        return st->start_time != AV_NOPTS_VALUE ? double(st->start_time) : 0.0;
    }

    void start() {
        for (int i = 0; i < kWorkers; ++i) workers.emplace_back([this] { run(); });
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopWorker = true;
        }
        changed.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
    }

    void end(const std::string& why) {
        std::lock_guard lock(mutex);
        ended = true;
        error = why;
        changed.notify_all();
    }

    // A worker: decodes the next picture (one worker at a time, so they
    // keep their order), then converts it while another decodes the one
    // after, while fewer than kAhead wait; until the end, an error or stop().
    // A picture made ahead at a size no longer wanted (the first ones are
    // made before the renderer tells the size it draws them at), to be
    // made again here rather than in the frame that shows it. Under `mutex`.
    Picture* stale() const {
        for (const auto& p : queue) {
            if (!p->ready || !p->converted) continue;
            const int w = wantWidth > 0 ? wantWidth : p->frame->width;
            const int h = wantHeight > 0 ? wantHeight : p->frame->height;
            if (p->width != w || p->height != h) return p.get();
        }
        return nullptr;
    }

    void run() {
        SwsContext* sws = nullptr;
        std::vector<uint8_t> own;
        for (;;) {
            Picture* redo = nullptr;
            int rw = 0, rh = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopWorker || ended || queue.size() < kAhead || stale(); });
                if (stopWorker || ended) break;
                // Not ready while it is made again: it is not taken meanwhile.
                if ((redo = stale())) {
                    redo->ready = false;
                    rw = wantWidth;
                    rh = wantHeight;
                }
            }
            if (redo) {
                const bool ok = convert(sws, redo->frame, rw, rh, redo->rgba, redo->width, redo->height, own);
                std::lock_guard lock(mutex);
                redo->converted = ok;
                redo->ready = true;
                changed.notify_all();
                continue;
            }
            Picture* p = nullptr;
            int w = 0, h = 0;
            {
                std::lock_guard order(decoding);
                {
                    std::lock_guard lock(mutex);
                    if (stopWorker || ended) break;
                    w = wantWidth;
                    h = wantHeight;
                }
                std::string why;
                if (!decodeNext(why)) {
                    end(why);
                    break;
                }
                auto picture = std::make_unique<Picture>();
                picture->frame = av_frame_alloc();
                if (!picture->frame) {
                    end("out of memory");
                    break;
                }
                av_frame_move_ref(picture->frame, next);
                picture->pts = nextPts;
                picture->index = decoded - 1;
                p = picture.get();
                std::lock_guard lock(mutex);
                if (!spare.empty()) {
                    picture->rgba.swap(spare.back());
                    spare.pop_back();
                }
                queue.push_back(std::move(picture));
            }
            // A failed conversion is tried again when the picture is shown,
            // which reports it.
            p->converted = convert(sws, p->frame, w, h, p->rgba, p->width, p->height, own);
            std::lock_guard lock(mutex);
            p->ready = true;
            changed.notify_all();
        }
        sws_freeContext(sws);
    }

    void giveBack(std::vector<uint8_t>&& buffer) {
        if (buffer.empty()) return;
        std::lock_guard lock(mutex);
        if (spare.size() < kAhead) spare.push_back(std::move(buffer));
    }

    // The next picture, waited for; false when there is none (`ended`).
    bool take(Picture& out) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return queue.empty() ? ended : queue.front()->ready; });
        if (queue.empty()) return false;
        out = std::move(*queue.front());
        queue.pop_front();
        changed.notify_all();
        return true;
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::open() {
    close();
    std::string why;
    if (url.empty()) {
        logError("Video player on \"", gameObject() ? gameObject()->path() : "", "\": no file to play");
        return false;
    }
    if (!insideStreamingAssets(url, why)) {
        logError("Video ", url, " refused: ", why);
        return false;
    }
    routeAvLog();
    auto d = std::make_unique<Decoder>();
    if (!d->open(url, why)) {
        logError("Video ", url, " cannot be played: ", why);
        return false;
    }
    length_ = d->length();
    frameRate_ = float(d->fps);
    frameCount_ = d->frameCount();
    d->wantWidth = wantWidth_;
    d->wantHeight = wantHeight_;
    d->start();
    dec_ = std::move(d);
    openedUrl_ = url;
    return true;
}

void VideoPlayer::close() {
    dec_.reset();
    openedUrl_.clear();
    playing_ = false;
    finished_ = false;
    time_ = 0;
    length_ = 0;
    frameCount_ = 0;
    frameRate_ = 0;
    frame_ = -1;
    pixels_.clear();
    width_ = height_ = 0;
}

void VideoPlayer::play() {
    if (playing_) return;
    if (!dec_ || openedUrl_ != url || finished_) {
        if (!open()) return;
    }
    playing_ = true;
    advance();
}

void VideoPlayer::stop() { close(); }

void VideoPlayer::onDisable() {
    if (dec_) close();
}

void VideoPlayer::update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    advance();
}

void VideoPlayer::setPictureSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) width = height = 0;
    if (width == wantWidth_ && height == wantHeight_) return;
    wantWidth_ = width;
    wantHeight_ = height;
    if (!dec_) return;
    Decoder& d = *dec_;
    std::lock_guard lock(d.mutex);
    d.wantWidth = width;
    d.wantHeight = height;
    // The next picture, already taken, goes back to be made again at this
    // size with the others.
    if (d.havePending && d.pending.converted) {
        d.queue.push_front(std::make_unique<Picture>(std::move(d.pending)));
        d.havePending = false;
    }
    d.changed.notify_all();
}

void VideoPlayer::advance() {
    Decoder& d = *dec_;
    std::string error;
    bool failed = false;
    // Due: this one replaces the picture; a later one that is also due
    // replaces it in turn, so a slow frame skips pictures.
    Picture due;
    bool haveDue = false;
    for (;;) {
        if (!d.havePending) {
            if (d.noMore) break;
            if (!d.take(d.pending)) {
                d.noMore = true;
                std::lock_guard lock(d.mutex);
                error = d.error;
                failed = !error.empty();
                break;
            }
            d.havePending = true;
        }
        if (d.pending.pts > time_ + 1e-9) break;
        due = std::move(d.pending);
        haveDue = true;
        d.havePending = false;
    }
    if (haveDue) {
        const int w = wantWidth_ > 0 ? wantWidth_ : due.frame->width;
        const int h = wantHeight_ > 0 ? wantHeight_ : due.frame->height;
        if (!due.converted || due.width != w || due.height != h)
            due.converted = convert(d.showSws, due.frame, w, h, due.rgba, due.width, due.height, d.showOwnSize);
        if (due.converted) {
            pixels_.swap(due.rgba);
            d.giveBack(std::move(due.rgba));
            width_ = due.width;
            height_ = due.height;
            frame_ = due.index;
            ++serial_;
        } else if (!failed) {
            error = "picture conversion failed";
            failed = true;
        }
    }
    if (failed) {
        logError("Video ", d.file, ": ", error, "; stopped");
        playing_ = false;
        finished_ = true;
        return;
    }
    if (!d.havePending && d.noMore) {
        // Past the last picture: the video ends once its last picture has
        // had its time on screen. The worker has ended: its counts hold.
        const double end = std::max(length_, d.lastPts + 1.0 / d.fps);
        if (d.decoded == 0) {
            logError("Video ", d.file, ": no picture could be decoded");
            playing_ = false;
            finished_ = true;
            return;
        }
        if (time_ >= end - 1e-9) {
            time_ = end;
            playing_ = false;
            finished_ = true;
        }
    }
}

}  // namespace eng
