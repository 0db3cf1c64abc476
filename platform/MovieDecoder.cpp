/*
 * Decodes movie pictures to RGB565 and sound to mono 16-bit samples with FFmpeg functions loaded
 * at run time, and encodes AVI files. The picture and sound readers each open the file for
 * themselves and share Opened for timestamps and seeking and Receive for pulling decoded frames.
 * Positions are counted in frames or output samples; a seek tries timestamps first and falls back
 * to reading from the start. Writing goes through one Writer in a fixed order: streams, header,
 * frames, flushed encoders, trailer. The entry points must load FFmpeg before a helper runs, as
 * helpers use the function table without testing it.
 */
#include "platform/MovieDecoder.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "platform/FFmpegLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reached only through an entry point that has loaded the functions.
const FFmpegFunctions& FFmpeg() { return *LoadFFmpeg(); }

// Larger pictures are taken as a malformed header rather than allocated.
constexpr int kMaxSide = 4096;
// The longest sound track a movie states: its length in bytes must fit 32 bits.
constexpr int64_t kMaxAudioSamples = std::numeric_limits<uint32_t>::max() / 2;
constexpr AVRational kAudioTimeBase{1, MovieDecoder::kAudioRate};

// One input file with a decoder for one of its streams. It has no destructor: the owner calls
// Close, also after OpenStream has failed part-way and left some fields set.
struct Opened {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;

    void Close()
    {
        // FFmpeg's free functions accept null and reset the pointer, so Close works on a
        // half-opened or already closed object.
        FFmpeg().avcodec_free_context(&codec);
        FFmpeg().avformat_close_input(&format);
        stream = -1;
    }
    AVStream* Stream() const { return format->streams[stream]; }
    // The stream's timestamp in units of one over `rate` from the stream's start; -1 when unknown.
    int64_t Count(int64_t timestamp, AVRational unit) const
    {
        if (timestamp == AV_NOPTS_VALUE)
            return -1;
        // Streams need not start at 0. With a start of 500, a time base of 1/1000 and a unit of
        // 1/25, timestamp 700 is 200 ms in and gives 5. A timestamp before the start can come out
        // negative, and callers treat negative counts as unknown.
        int64_t start = Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time;
        return FFmpeg().av_rescale_q(timestamp - start, Stream()->time_base, unit);
    }
    // The timestamp of a count of units from the stream's start.
    int64_t Timestamp(int64_t count, AVRational unit) const
    {
        // The inverse of Count: in the same stream, 5 units of 1/25 become 200 and then timestamp
        // 700.
        int64_t start = Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time;
        return start + FFmpeg().av_rescale_q(count, unit, Stream()->time_base);
    }
    // Seeks to the key frame at or before the timestamp and makes the decoder ready to go on.
    bool SeekBack(int64_t timestamp)
    {
        if (FFmpeg().av_seek_frame(format, stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Otherwise frames buffered from the old position would come out first. The flush also
        // lets a decoder that was drained at the end take packets again.
        FFmpeg().avcodec_flush_buffers(codec);
        return true;
    }
};

// Failure leaves whatever was opened in the struct; the caller must Close it.
bool OpenStream(Opened& opened, const char* path, AVMediaType type)
{
    if (FFmpeg().avformat_open_input(&opened.format, path, nullptr, nullptr) < 0)
        return false;
    if (FFmpeg().avformat_find_stream_info(opened.format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    opened.stream = FFmpeg().av_find_best_stream(opened.format, type, -1, -1, &decoder, 0);
    // A stream may exist without a decoder for it, so both are tested.
    if (opened.stream < 0 || !decoder)
        return false;
    opened.codec = FFmpeg().avcodec_alloc_context3(decoder);
    if (!opened.codec ||
        FFmpeg().avcodec_parameters_to_context(opened.codec, opened.format->streams[opened.stream]->codecpar) < 0)
        return false;
    return FFmpeg().avcodec_open2(opened.codec, decoder, nullptr) >= 0;
}

// One decoded frame of the opened stream into frame; false at the end or on an error.
bool Receive(Opened& opened, AVPacket* packet, AVFrame* frame, bool& drained)
{
    // The decoder is asked for a frame before it is fed, because one packet can yield no frame or
    // several.
    for (;;) {
        int result = FFmpeg().avcodec_receive_frame(opened.codec, frame);
        if (result == 0)
            return true;
        // EAGAIN means that the decoder wants more input. Other results are the end of the stream
        // or an error, and both end the reading.
        if (result != AVERROR(EAGAIN))
            return false;
        if (drained)
            return false;
        if (FFmpeg().av_read_frame(opened.format, packet) < 0) {
            // A read error is handled like the end of the file. The null packet makes the decoder
            // hand out the frames it still holds, which the next rounds of the loop collect;
            // drained keeps it from being sent twice.
            drained = true;
            FFmpeg().avcodec_send_packet(opened.codec, nullptr);
            continue;
        }
        if (packet->stream_index == opened.stream)
            FFmpeg().avcodec_send_packet(opened.codec, packet);
        // The packet is reused, so its data is released whether or not it belonged to the opened
        // stream.
        FFmpeg().av_packet_unref(packet);
    }
}

// One sample scaled to about -1 to 1, whatever the decoder's format.
float SampleAt(const AVFrame* frame, int channel, int index, int channels)
{
    auto format = static_cast<AVSampleFormat>(frame->format);
    bool planar = FFmpeg().av_sample_fmt_is_planar(format);
    // Planar sound has one array per channel, packed sound one array for all. Index 10 of channel
    // 1 in packed stereo is slot 10 * 2 + 1 = 21; in planar form it is slot 10 of the second
    // array.
    int slot = planar ? index : index * channels + channel;
    const uint8_t* data = frame->extended_data[planar ? channel : 0];
    switch (FFmpeg().av_get_packed_sample_fmt(format)) {
    // Unsigned with silence at 128: 0 becomes -1 and 255 becomes about 0.992.
    case AV_SAMPLE_FMT_U8: return (data[slot] - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(data)[slot] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(data)[slot] / 2147483648.0f;
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(data)[slot];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(data)[slot]);
    // Other sample formats play as silence.
    default: return 0.0f;
    }
}

} // namespace

struct MovieDecoderState {
    Opened opened;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // The reciprocal of the frame rate, the unit in which Count and Timestamp number the frames.
    AVRational frameDuration{1, 25};
    // Set by Receive when the file has been read to its end. A seek must clear it, or Receive
    // would stop without reading another packet.
    bool drained = false;
    bool pending = false; // the frame holds the next frame already (after a seek)
    std::string path;
};

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder() { Close(); }

bool MovieDecoder::IsOpen() const { return mState != nullptr; }

// The size and the pixels are left alone, so the last picture outlives the decoder state.
void MovieDecoder::Close()
{
    if (!mState)
        return;
    FFmpeg().sws_freeContext(mState->scaler);
    FFmpeg().av_frame_free(&mState->frame);
    FFmpeg().av_packet_free(&mState->packet);
    mState->opened.Close();
    delete mState;
    mState = nullptr;
    mPosition = 0;
}

bool MovieDecoder::Open(const char* path)
{
    Close();
    if (!LoadFFmpeg())
        return false;
    auto* state = new MovieDecoderState;
    state->path = path;
    // Stored before anything can fail, so that Close cleans up on the failure paths below.
    mState = state;
    if (!OpenStream(state->opened, path, AVMEDIA_TYPE_VIDEO)) {
        Close();
        return false;
    }
    AVCodecContext* codec = state->opened.codec;
    // Checked before the sizes are used to allocate the pixel buffer.
    if (codec->width <= 0 || codec->height <= 0 || codec->width > kMaxSide || codec->height > kMaxSide) {
        Close();
        return false;
    }
    state->frame = FFmpeg().av_frame_alloc();
    state->packet = FFmpeg().av_packet_alloc();
    mWidth = codec->width;
    mHeight = codec->height;
    AVStream* stream = state->opened.Stream();
    // The average rate is preferred, then the stream's base rate, then 25 frames a second when
    // neither is usable.
    AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    if (!rate.num || !rate.den)
        rate = AVRational{25, 1};
    mFrameRate = av_q2d(rate);
    state->frameDuration = av_inv_q(rate);
    // Reading the file again from its start keeps the picture shown last.
    if (mPixels.size() != static_cast<std::size_t>(mWidth) * mHeight)
        mPixels.assign(static_cast<std::size_t>(mWidth) * mHeight, 0);
    mPosition = 0;
    return true;
}

// Leaves the next decoded frame in mState->frame. Callers release it and advance mPosition
// themselves.
bool MovieDecoder::ReadFrame()
{
    // SeekByIndex had to decode its target to recognise it; that frame is handed out here instead
    // of being lost.
    if (mState->pending) {
        mState->pending = false;
        return true;
    }
    return Receive(mState->opened, mState->packet, mState->frame, mState->drained);
}

void MovieDecoder::Convert()
{
    AVFrame* frame = mState->frame;
    // The picture size can change within a stream. An unusable size leaves the previous pixels in
    // place.
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide)
        return;
    // The context is reused while sizes and format stay the same and rebuilt when they change. The
    // output keeps the size found at Open.
    mState->scaler = FFmpeg().sws_getCachedContext(mState->scaler, frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), mWidth, mHeight,
                                          AV_PIX_FMT_RGB565, SWS_POINT, nullptr, nullptr, nullptr);
    if (!mState->scaler)
        return;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(mPixels.data()), nullptr, nullptr, nullptr};
    // RGB565 takes two bytes a pixel, so a width of 320 gives rows of 640 bytes.
    int pitches[4] = {mWidth * 2, 0, 0, 0};
    FFmpeg().sws_scale(mState->scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
}

bool MovieDecoder::DecodeNext()
{
    if (!mState || !ReadFrame())
        return false;
    Convert();
    FFmpeg().av_frame_unref(mState->frame);
    // Counts the frame even when Convert kept the old picture, so that the position stays in step
    // with the stream.
    ++mPosition;
    return true;
}

// Moves the position without changing the pixels; the next DecodeNext shows the target. Negative
// frames count as 0.
bool MovieDecoder::Seek(int64_t frame)
{
    if (!mState)
        return false;
    frame = std::max<int64_t>(frame, 0);
    // A short way forward is decoded through, which spares a jump back to a key frame. Going
    // backward takes the seek below, since a decoder runs forward only.
    if (frame >= mPosition && frame - mPosition <= kDecodeAhead) {
        SkipTo(frame);
        return true;
    }
    return SeekByIndex(frame) || SeekFromStart(frame);
}

void MovieDecoder::SkipTo(int64_t frame)
{
    // Skipped frames are decoded, because later ones may be built on them, but not converted.
    while (mPosition < frame && ReadFrame()) {
        FFmpeg().av_frame_unref(mState->frame);
        ++mPosition;
    }
    // Also set when the stream ended early; the next DecodeNext then finds no frame and returns
    // false.
    mPosition = frame;
}

// Jumps to a key frame at or before the target and decodes up to it. For target 130 with a key
// frame at 120, frames 120 to 129 are dropped and 130 is kept as pending. False sends Seek on to
// SeekFromStart.
bool MovieDecoder::SeekByIndex(int64_t frame)
{
    Opened& opened = mState->opened;
    AVRational unit = mState->frameDuration;
    if (!opened.SeekBack(opened.Timestamp(frame, unit)))
        return false;
    mState->drained = false;
    // A frame kept by an earlier seek belongs to the old position.
    mState->pending = false;
    while (Receive(opened, mState->packet, mState->frame, mState->drained)) {
        int64_t number = opened.Count(mState->frame->best_effort_timestamp, unit);
        // Without a timestamp the frames after a jump cannot be numbered, so counting from the
        // start has to take over.
        if (number < 0) {
            FFmpeg().av_frame_unref(mState->frame);
            return false;
        }
        if (number >= frame) {
            mState->pending = true;
            // The frame's own number is used, which can exceed the target when the stream has a
            // gap there.
            mPosition = number;
            return true;
        }
        FFmpeg().av_frame_unref(mState->frame);
    }
    // Past the last frame: the next DecodeNext ends the stream.
    mPosition = frame;
    return true;
}

bool MovieDecoder::SeekFromStart(int64_t frame)
{
    // Copied because Open deletes the state that owns the string.
    std::string path = mState->path;
    if (!Open(path.c_str()))
        return false;
    SkipTo(frame);
    return true;
}

// ---- the sound track

struct MovieSoundDecoderState {
    Opened opened;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::string path;
    int channels = 1;
    // Source samples per output sample.
    double step = 1.0;
    bool drained = false;
    // Set once DecodePacket finds no more sound, so that Fill stops asking.
    bool ended = false;
    // Mono source samples from the source index `first` on.
    std::vector<float> source;
    // Moves forward as Fill discards used samples: source[0] is the sample with this index.
    int64_t first = 0;
    // The output sample the next Read delivers without seeking.
    int64_t next = 0;
    // The source index of the first sample of the packet decoded last (-1 when unknown).
    int64_t decodedFirst = -1;
};

MovieSoundDecoder::MovieSoundDecoder() = default;

MovieSoundDecoder::~MovieSoundDecoder() { Close(); }

void MovieSoundDecoder::Close()
{
    if (!mState)
        return;
    FFmpeg().av_frame_free(&mState->frame);
    FFmpeg().av_packet_free(&mState->packet);
    mState->opened.Close();
    delete mState;
    mState = nullptr;
    mSampleCount = 0;
    mWanted = 0;
}

bool MovieSoundDecoder::Open(const char* path)
{
    Close();
    if (!LoadFFmpeg())
        return false;
    auto* state = new MovieSoundDecoderState;
    mState = state;
    state->path = path;
    // A sample rate of 0 would make both the step and the time unit below meaningless.
    if (!OpenStream(state->opened, path, AVMEDIA_TYPE_AUDIO) || state->opened.codec->sample_rate <= 0) {
        Close();
        return false;
    }
    state->frame = FFmpeg().av_frame_alloc();
    state->packet = FFmpeg().av_packet_alloc();
    // At least 1, since the mix to mono divides by it.
    state->channels = std::max(state->opened.codec->ch_layout.nb_channels, 1);
    // A source at twice the output rate gives 2, one at half the rate gives 0.5.
    state->step = static_cast<double>(state->opened.codec->sample_rate) / MovieDecoder::kAudioRate;
    AVStream* stream = state->opened.Stream();
    // Stays 0 when neither the stream nor the file states a duration. It is an announced length;
    // Read goes by the samples actually decoded.
    int64_t samples = 0;
    if (stream->duration != AV_NOPTS_VALUE)
        samples = FFmpeg().av_rescale_q(stream->duration, stream->time_base, kAudioTimeBase);
    else if (state->opened.format->duration != AV_NOPTS_VALUE)
        samples = FFmpeg().av_rescale_q(state->opened.format->duration, AV_TIME_BASE_Q, kAudioTimeBase);
    // The upper limit is 2147483647 samples, or 4294967294 bytes at two bytes each, which still
    // fits 32 bits.
    mSampleCount = static_cast<uint32_t>(std::clamp<int64_t>(samples, 0, kMaxAudioSamples));
    return true;
}

// Appends one decoded frame to source as mono. It does not touch first, so the caller must have
// cleared source or be continuing directly after its end.
bool MovieSoundDecoder::DecodePacket()
{
    MovieSoundDecoderState& s = *mState;
    if (s.ended || !Receive(s.opened, s.packet, s.frame, s.drained)) {
        s.ended = true;
        return false;
    }
    // Read before the frame is released below; Reposition uses it to learn where a seek landed.
    s.decodedFirst = s.opened.Count(s.frame->best_effort_timestamp, AVRational{1, s.opened.codec->sample_rate});
    for (int i = 0; i < s.frame->nb_samples; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < s.channels; ++c)
            sum += SampleAt(s.frame, c, i, s.channels);
        // The average keeps the mix within the range of its channels: 0.5 and -0.1 give 0.2.
        s.source.push_back(sum / s.channels);
    }
    FFmpeg().av_frame_unref(s.frame);
    return true;
}

// Makes the source sample at index available, and the one after it if the track has one. Calls
// must not go backward, because earlier samples are discarded.
bool MovieSoundDecoder::Fill(int64_t index)
{
    MovieSoundDecoderState& s = *mState;
    // The sample after index is needed for interpolation. With first 1000 and 500 samples held,
    // index 1498 is satisfied by 1499, but index 1499 needs 1500 and decodes on.
    while (s.first + static_cast<int64_t>(s.source.size()) <= index + 1 && !s.ended) {
        // What lies before the sample asked for is not asked for again.
        std::size_t used = static_cast<std::size_t>(std::clamp<int64_t>(index - s.first, 0, static_cast<int64_t>(s.source.size())));
        // In that case 499 samples go and first becomes 1499, which keeps the buffer short over a
        // long track.
        s.source.erase(s.source.begin(), s.source.begin() + static_cast<std::ptrdiff_t>(used));
        s.first += static_cast<int64_t>(used);
        DecodePacket();
    }
    // At the end of the track the sample itself is enough; Read copes without its neighbour.
    return index < s.first + static_cast<int64_t>(s.source.size());
}

// Opens the file anew with source index 0 at the first decoded sample. The frame and packet are
// kept for reuse.
bool MovieSoundDecoder::Restart()
{
    MovieSoundDecoderState& s = *mState;
    s.opened.Close();
    s.drained = false;
    s.ended = false;
    s.source.clear();
    s.first = 0;
    s.next = 0;
    return OpenStream(s.opened, s.path.c_str(), AVMEDIA_TYPE_AUDIO);
}

// Moves decoding to mWanted. On failure the decoder is closed and mState is null, so the caller
// must not touch the state afterwards.
bool MovieSoundDecoder::Reposition()
{
    MovieSoundDecoderState& s = *mState;
    int64_t index = static_cast<int64_t>(mWanted * s.step);
    AVRational unit{1, s.opened.codec->sample_rate};
    s.drained = false;
    s.ended = false;
    // Emptied before DecodePacket appends, so that source holds samples from the new position
    // alone.
    s.source.clear();
    s.next = mWanted;
    // The seek counts only if its landing place is known and not after the target; landing later
    // would leave the samples between them missing.
    if (s.opened.SeekBack(s.opened.Timestamp(index, unit)) && DecodePacket() && s.decodedFirst >= 0 &&
        s.decodedFirst <= index) {
        // May lie before the target; Fill drops the surplus when Read asks for the index.
        s.first = s.decodedFirst;
        return true;
    }
    // Without a usable index the track is read again from its start.
    if (!Restart()) {
        Close();
        return false;
    }
    // Restart set this to 0. With the target back in place, Fill decodes from the start and
    // discards up to it.
    s.next = mWanted;
    return true;
}

// Resamples by linear interpolation between neighbouring source samples. It returns fewer than
// count when the track ends, and 0 when the decoder is closed or cannot be repositioned.
uint32_t MovieSoundDecoder::Read(int16_t* out, uint32_t count)
{
    if (!mState)
        return 0;
    MovieSoundDecoderState& s = *mState;
    // When the wanted sample is where the last Read stopped, decoding just continues.
    if (mWanted != s.next && !Reposition())
        return 0;
    uint32_t done = 0;
    for (; done < count; ++done) {
        // Computed from the sample number rather than summed up, so rounding errors do not build
        // up. At a step of 1.5, output sample 3 lies at 4.5, halfway between source samples 4 and
        // 5.
        double at = s.next * s.step;
        int64_t index = static_cast<int64_t>(at);
        if (!Fill(index))
            break;
        // Taken after Fill, which may have moved first. At the end of the track the last sample
        // serves as its own neighbour.
        int64_t last = s.first + static_cast<int64_t>(s.source.size()) - 1;
        float a = s.source[static_cast<std::size_t>(index - s.first)];
        float b = s.source[static_cast<std::size_t>(std::min(index + 1, last) - s.first)];
        double value = std::round((a + (b - a) * (at - index)) * 32768.0);
        // Full scale 1.0 becomes 32768, one more than 16 bits hold, and is cut to 32767.
        out[done] = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
        ++s.next;
    }
    // Keeps the two equal, so the next Read goes on without a seek.
    mWanted = s.next;
    return done;
}

// ---- writing

namespace {

// Owns what an unfinished or finished file needs, so that WriteMovieFile can return at many
// points. The two streams belong to format and are freed with it.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    // Runs at construction, so FFmpeg must be loaded before a Writer is created.
    AVPacket* packet = FFmpeg().av_packet_alloc();
    SwsContext* scaler = nullptr;

    ~Writer()
    {
        FFmpeg().sws_freeContext(scaler);
        FFmpeg().avcodec_free_context(&video);
        FFmpeg().avcodec_free_context(&audio);
        // The output is closed while format still exists, as the handle is stored inside it. Null
        // means that the format was not created.
        if (format && !(format->oformat->flags & AVFMT_NOFILE))
            FFmpeg().avio_closep(&format->pb);
        FFmpeg().avformat_free_context(format);
        FFmpeg().av_packet_free(&packet);
    }

    // Writes the packets the encoder has ready. EAGAIN means it wants another frame, and the
    // end-of-file result follows a flush; both are success.
    bool Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            int result = FFmpeg().avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            // The muxer may choose its own time base when the header is written. Packet time 3 in
            // units of 1/25 becomes 12 in units of 1/100.
            FFmpeg().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves it blank, so it can be filled again
            // without a release here.
            if (FFmpeg().av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    // A null frame flushes the encoder: Drain then writes what it still holds.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        return FFmpeg().avcodec_send_frame(codec, frame) >= 0 && Drain(codec, stream);
    }
};

// Allocates the encoder without opening it, because the caller must first set size, format and
// time base.
AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* format, AVStream** stream)
{
    const AVCodec* encoder = FFmpeg().avcodec_find_encoder(id);
    if (!encoder)
        return nullptr;
    *stream = FFmpeg().avformat_new_stream(format, nullptr);
    AVCodecContext* codec = FFmpeg().avcodec_alloc_context3(encoder);
    return *stream && codec ? codec : nullptr;
}

AVCodecID CodecId(MovieCodec codec)
{
    switch (codec) {
    case kMovieCodec_Mjpeg: return AV_CODEC_ID_MJPEG;
    case kMovieCodec_Mpeg4: return AV_CODEC_ID_MPEG4;
    default: return AV_CODEC_ID_RAWVIDEO;
    }
}

// The pixel format the encoder takes: its first, or 24-bit BGR for raw frames.
AVPixelFormat EncoderFormat(const AVCodec* encoder)
{
    return encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_BGR24;
}

bool OpenVideo(Writer& writer, int width, int height, int framesPerSecond, const MovieFormat& format)
{
    writer.video = OpenEncoder(CodecId(format.codec), writer.format, &writer.videoStream);
    if (!writer.video)
        return false;
    writer.video->width = width;
    writer.video->height = height;
    writer.video->pix_fmt = EncoderFormat(writer.video->codec);
    writer.video->time_base = AVRational{1, framesPerSecond};
    writer.video->gop_size = std::max(format.keyFrameInterval, 1);
    // Without B-frames, packets come out in the order in which the pictures went in.
    writer.video->max_b_frames = 0;
    // Fine quantising: the frames' own colours come back close.
    writer.video->flags |= AV_CODEC_FLAG_QSCALE;
    // FFmpeg expresses this quality in lambda units; the factor makes it quantiser 2.
    writer.video->global_quality = FF_QP2LAMBDA * 2;
    writer.videoStream->time_base = writer.video->time_base;
    // The stream parameters are copied after opening, since an encoder may fill in header data
    // while it opens.
    return FFmpeg().avcodec_open2(writer.video, writer.video->codec, nullptr) >= 0 &&
           FFmpeg().avcodec_parameters_from_context(writer.videoStream->codecpar, writer.video) >= 0;
}

bool OpenAudio(Writer& writer, const MovieFormat& format)
{
    writer.audio = OpenEncoder(AV_CODEC_ID_PCM_S16LE, writer.format, &writer.audioStream);
    if (!writer.audio)
        return false;
    writer.audio->sample_rate = format.soundRate;
    writer.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    FFmpeg().av_channel_layout_default(&writer.audio->ch_layout, format.soundChannels);
    // One unit is one sound frame, so PutSound can use the index of its first sound frame as the
    // timestamp.
    writer.audio->time_base = AVRational{1, format.soundRate};
    writer.audioStream->time_base = writer.audio->time_base;
    return FFmpeg().avcodec_open2(writer.audio, writer.audio->codec, nullptr) >= 0 &&
           FFmpeg().avcodec_parameters_from_context(writer.audioStream->codecpar, writer.audio) >= 0;
}

// RGB565 pixels as 24-bit BGR, converted to the encoder's format.
bool PutPicture(Writer& writer, AVFrame* bgr, AVFrame* picture, const std::vector<uint16_t>& pixels)
{
    int width = bgr->width;
    int height = bgr->height;
    // The encoder may still hold the previous picture's buffer; making the frame writable gives it
    // a separate copy in that case. A pixel vector that is too short is refused before it is read.
    if (pixels.size() < static_cast<std::size_t>(width) * height || FFmpeg().av_frame_make_writable(picture) < 0)
        return false;
    for (int y = 0; y < height; ++y) {
        // Rows may be padded, so the line size is used instead of 3 * width.
        uint8_t* row = bgr->data[0] + static_cast<std::ptrdiff_t>(y) * bgr->linesize[0];
        for (int x = 0; x < width; ++x) {
            uint16_t p = pixels[static_cast<std::size_t>(y) * width + x];
            // The five or six bits move to the top of the byte and the low bits stay 0: 0xFFFF
            // gives 248, 252, 248, and 0xF81F gives blue 248, green 0, red 248.
            row[3 * x + 0] = static_cast<uint8_t>((p & 0x1F) << 3);
            row[3 * x + 1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
            row[3 * x + 2] = static_cast<uint8_t>((p >> 11) << 3);
        }
    }
    // A raw-video encoder takes the BGR frame itself, so no conversion is needed.
    if (picture == bgr)
        return true;
    writer.scaler = FFmpeg().sws_getCachedContext(writer.scaler, width, height, AV_PIX_FMT_BGR24, width, height,
                                         static_cast<AVPixelFormat>(picture->format), SWS_POINT, nullptr, nullptr, nullptr);
    return writer.scaler &&
           FFmpeg().sws_scale(writer.scaler, bgr->data, bgr->linesize, 0, height, picture->data, picture->linesize) == height;
}

AVFrame* NewPicture(int width, int height, AVPixelFormat format)
{
    AVFrame* picture = FFmpeg().av_frame_alloc();
    picture->format = format;
    picture->width = width;
    picture->height = height;
    if (FFmpeg().av_frame_get_buffer(picture, 0) < 0)
        FFmpeg().av_frame_free(&picture);
    return picture;
}

// Sound frames first to first + count - 1, their channels interleaved in the samples.
bool PutSound(Writer& writer, const std::vector<int16_t>& samples, std::size_t first, std::size_t count)
{
    AVFrame* sound = FFmpeg().av_frame_alloc();
    const int channels = writer.audio->ch_layout.nb_channels;
    sound->format = AV_SAMPLE_FMT_S16;
    sound->nb_samples = static_cast<int>(count);
    sound->sample_rate = writer.audio->sample_rate;
    FFmpeg().av_channel_layout_default(&sound->ch_layout, channels);
    bool ok = FFmpeg().av_frame_get_buffer(sound, 0) >= 0;
    if (ok) {
        // Positions count sound frames, so both are multiplied by the channels: in stereo, first
        // 100 and count 50 copy values 200 to 299.
        std::copy_n(samples.data() + first * channels, count * channels, reinterpret_cast<int16_t*>(sound->data[0]));
        sound->pts = static_cast<int64_t>(first);
        ok = writer.Send(writer.audio, writer.audioStream, sound);
    }
    FFmpeg().av_frame_free(&sound);
    return ok;
}

} // namespace

// Pictures are requested one at a time through frameAt, so a long movie need not be in memory at
// once. Without samples no sound stream is made. After the header, errors are gathered in ok so
// that the frames are still freed and the trailer attempted.
bool WriteMovieFile(const char* path, int width, int height, int framesPerSecond, int frameCount,
                    const std::function<void(int frame, std::vector<uint16_t>& pixels)>& frameAt,
                    const std::vector<int16_t>& samples, const MovieFormat& format)
{
    if (!LoadFFmpeg())
        return false;
    Writer writer;
    if (format.soundRate <= 0 || format.soundChannels <= 0 ||
        FFmpeg().avformat_alloc_output_context2(&writer.format, nullptr, "avi", path) < 0 ||
        !OpenVideo(writer, width, height, framesPerSecond, format) || (!samples.empty() && !OpenAudio(writer, format)))
        return false;
    // The header lists the streams, so both must be set up before it is written.
    if (FFmpeg().avio_open(&writer.format->pb, path, AVIO_FLAG_WRITE) < 0 || FFmpeg().avformat_write_header(writer.format, nullptr) < 0)
        return false;

    AVFrame* bgr = NewPicture(width, height, AV_PIX_FMT_BGR24);
    // For raw video both pointers name one frame, which the cleanup below must free once.
    AVFrame* picture = writer.video->pix_fmt == AV_PIX_FMT_BGR24 ? bgr : NewPicture(width, height, writer.video->pix_fmt);
    bool ok = bgr && picture;
    std::vector<uint16_t> pixels(static_cast<std::size_t>(width) * height);
    // Rounds down: 44100 samples a second at 24 frames give 1837 each. Over one second the first
    // 23 frames take 42251, and the last takes the remaining 1849.
    std::size_t samplesPerFrame = static_cast<std::size_t>(format.soundRate / framesPerSecond);
    std::size_t soundFrames = samples.size() / static_cast<std::size_t>(format.soundChannels);
    std::size_t sampleAt = 0;
    for (int i = 0; ok && i < frameCount; ++i) {
        frameAt(i, pixels);
        ok = PutPicture(writer, bgr, picture, pixels);
        // The codec's time base is one frame, so the frame number is the timestamp.
        picture->pts = i;
        ok = ok && writer.Send(writer.video, writer.videoStream, picture);
        if (ok && writer.audio && sampleAt < soundFrames) {
            // The last frame takes what is left of the sound.
            std::size_t left = soundFrames - sampleAt;
            std::size_t count = i + 1 == frameCount ? left : std::min(samplesPerFrame, left);
            ok = PutSound(writer, samples, sampleAt, count);
            sampleAt += count;
        }
    }
    if (picture != bgr)
        FFmpeg().av_frame_free(&picture);
    FFmpeg().av_frame_free(&bgr);
    // The encoders may hold back packets; they must be written before the trailer closes the file.
    ok = ok && writer.Send(writer.video, writer.videoStream, nullptr);
    if (ok && writer.audio)
        ok = writer.Send(writer.audio, writer.audioStream, nullptr);
    // Attempted after an earlier failure too, but the result then stays false.
    return FFmpeg().av_write_trailer(writer.format) >= 0 && ok;
}

bool WriteMovieFile(const char* path, int width, int height, int framesPerSecond,
                    const std::vector<std::vector<uint16_t>>& frames, const std::vector<int16_t>& samples,
                    const MovieFormat& format)
{
    // Each picture is copied into the shared buffer. The frame count passed below is the vector's
    // size, so the index stays in range.
    auto frameAt = [&](int frame, std::vector<uint16_t>& pixels) { pixels = frames[static_cast<std::size_t>(frame)]; };
    return WriteMovieFile(path, width, height, framesPerSecond, static_cast<int>(frames.size()), frameAt, samples, format);
}
