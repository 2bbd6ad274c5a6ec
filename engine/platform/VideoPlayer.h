#pragma once
// Plays a video file into RGBA pictures, advanced by the game clock (scaled
// time, so a paused game pauses the video). The render back end shows the
// current picture: it uploads pixels() whenever pictureSerial() changed.
//
// Files are played only from the content pack's streaming assets folder
// (see DataFolder.h); a path that leads anywhere else is refused. A
// missing, unreadable or damaged file is logged with its path and the
// player ends at once: isPlaying() is false and there is no picture.
//
// Worker threads decode and convert a few pictures ahead, so that the
// frame that shows one only takes it. A picture that is due but not ready yet
// is waited for, never skipped: with a fixed time step the picture shown at a
// frame is the same on every run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {

class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // The file to play (scene field "url"); set before play().
    std::string url;

    // Opens `url` and plays it from the start (a video that ended or failed
    // starts again). Shows the first picture at once. Does nothing while
    // it plays.
    void play();
    // Stops and goes back to the start (the file is closed).
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds played. At the end it stays at the video's length.
    double time() const { return time_; }
    // Pictures in the whole video, and pictures per second (0 when nothing
    // is open).
    uint64_t frameCount() const { return frameCount_; }
    float frameRate() const { return frameRate_; }
    double length() const { return length_; }
    // Index of the picture shown (-1 for none).
    int64_t frame() const { return frame_; }

    // The picture shown: width × height RGBA pixels, rows top to bottom.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Changes whenever a new picture is in pixels().
    uint64_t pictureSerial() const { return serial_; }

    // The size pictures are wanted at in pixels() (the renderer asks for
    // the pixels it fills, so that it copies them without scaling each
    // one); 0 x 0 for their own size. Pictures converted at another size
    // before the change are converted again when they are shown.
    void setPictureSize(int width, int height);

    void update() override;
    void onDisable() override;

private:
    struct Decoder;
    struct Picture;
    bool open();
    void close();
    // Decodes up to the picture due at time_; ends the video at its end.
    void advance();

    std::unique_ptr<Decoder> dec_;
    std::string openedUrl_;
    bool playing_ = false;
    bool finished_ = false;  // ended or failed: the next play starts afresh
    double time_ = 0;
    double length_ = 0;
    uint64_t frameCount_ = 0;
    float frameRate_ = 0;
    int64_t frame_ = -1;
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    uint64_t serial_ = 0;
    int wantWidth_ = 0;
    int wantHeight_ = 0;
};

}  // namespace eng
