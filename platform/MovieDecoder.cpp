#include "platform/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace {

// Larger pictures are taken as a malformed header rather than allocated.
constexpr int kMaxSide = 4096;
// Ten minutes of sound at most.
constexpr std::size_t kMaxAudioSamples = static_cast<std::size_t>(MovieDecoder::kAudioRate) * 600;

struct Opened {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;

    void Close()
    {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
    }
};

bool OpenStream(Opened& opened, const char* path, AVMediaType type)
{
    if (avformat_open_input(&opened.format, path, nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(opened.format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    opened.stream = av_find_best_stream(opened.format, type, -1, -1, &decoder, 0);
    if (opened.stream < 0 || !decoder)
        return false;
    opened.codec = avcodec_alloc_context3(decoder);
    if (!opened.codec ||
        avcodec_parameters_to_context(opened.codec, opened.format->streams[opened.stream]->codecpar) < 0)
        return false;
    return avcodec_open2(opened.codec, decoder, nullptr) >= 0;
}

// One decoded frame of the opened stream into frame; false at the end or on an error.
bool Receive(Opened& opened, AVPacket* packet, AVFrame* frame, bool& drained)
{
    for (;;) {
        int result = avcodec_receive_frame(opened.codec, frame);
        if (result == 0)
            return true;
        if (result != AVERROR(EAGAIN))
            return false;
        if (drained)
            return false;
        if (av_read_frame(opened.format, packet) < 0) {
            drained = true;
            avcodec_send_packet(opened.codec, nullptr);
            continue;
        }
        if (packet->stream_index == opened.stream)
            avcodec_send_packet(opened.codec, packet);
        av_packet_unref(packet);
    }
}

float SampleAt(const AVFrame* frame, int channel, int index, int channels)
{
    auto format = static_cast<AVSampleFormat>(frame->format);
    bool planar = av_sample_fmt_is_planar(format);
    int slot = planar ? index : index * channels + channel;
    const uint8_t* data = frame->extended_data[planar ? channel : 0];
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (data[slot] - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(data)[slot] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(data)[slot] / 2147483648.0f;
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(data)[slot];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(data)[slot]);
    default: return 0.0f;
    }
}

} // namespace

struct MovieDecoderState {
    Opened opened;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool drained = false;
    bool pending = false; // the frame holds the next frame already (after a seek)
    std::string path;
};

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder() { Close(); }

bool MovieDecoder::IsOpen() const { return mState != nullptr; }

void MovieDecoder::Close()
{
    if (!mState)
        return;
    sws_freeContext(mState->scaler);
    av_frame_free(&mState->frame);
    av_packet_free(&mState->packet);
    mState->opened.Close();
    delete mState;
    mState = nullptr;
    mPosition = 0;
}

bool MovieDecoder::Open(const char* path)
{
    Close();
    auto* state = new MovieDecoderState;
    state->path = path;
    mState = state;
    if (!OpenStream(state->opened, path, AVMEDIA_TYPE_VIDEO)) {
        Close();
        return false;
    }
    AVCodecContext* codec = state->opened.codec;
    if (codec->width <= 0 || codec->height <= 0 || codec->width > kMaxSide || codec->height > kMaxSide) {
        Close();
        return false;
    }
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    mWidth = codec->width;
    mHeight = codec->height;
    AVStream* stream = state->opened.format->streams[state->opened.stream];
    AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    mFrameRate = rate.num && rate.den ? av_q2d(rate) : 25.0;
    // Reopening to seek keeps the picture shown last.
    if (mPixels.size() != static_cast<std::size_t>(mWidth) * mHeight)
        mPixels.assign(static_cast<std::size_t>(mWidth) * mHeight, 0);
    mPosition = 0;
    return true;
}

bool MovieDecoder::ReadFrame()
{
    if (mState->pending) {
        mState->pending = false;
        return true;
    }
    return Receive(mState->opened, mState->packet, mState->frame, mState->drained);
}

void MovieDecoder::Convert()
{
    AVFrame* frame = mState->frame;
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide)
        return;
    mState->scaler = sws_getCachedContext(mState->scaler, frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), mWidth, mHeight,
                                          AV_PIX_FMT_RGB565, SWS_POINT, nullptr, nullptr, nullptr);
    if (!mState->scaler)
        return;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(mPixels.data()), nullptr, nullptr, nullptr};
    int pitches[4] = {mWidth * 2, 0, 0, 0};
    sws_scale(mState->scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
}

bool MovieDecoder::DecodeNext()
{
    if (!mState || !ReadFrame())
        return false;
    Convert();
    av_frame_unref(mState->frame);
    ++mPosition;
    return true;
}

bool MovieDecoder::Seek(int64_t frame)
{
    if (!mState)
        return false;
    frame = std::max<int64_t>(frame, 0);
    // Starting again from the first frame and decoding forward needs nothing of the container's
    // index, so it works for every file that opened.
    std::string path = mState->path;
    if (!Open(path.c_str()))
        return false;
    while (mPosition < frame) {
        if (!ReadFrame())
            break;
        av_frame_unref(mState->frame);
        ++mPosition;
    }
    mPosition = frame;
    return true;
}

std::vector<int16_t> MovieDecoder::DecodeAudio(const char* path)
{
    std::vector<float> mono;
    int rate = 0;
    Opened opened;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (OpenStream(opened, path, AVMEDIA_TYPE_AUDIO)) {
        rate = opened.codec->sample_rate;
        int channels = std::max(opened.codec->ch_layout.nb_channels, 1);
        bool drained = false;
        while (rate > 0 && mono.size() < kMaxAudioSamples * 4 && Receive(opened, packet, frame, drained)) {
            for (int i = 0; i < frame->nb_samples; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += SampleAt(frame, c, i, channels);
                mono.push_back(sum / channels);
            }
            av_frame_unref(frame);
        }
    }
    opened.Close();
    av_frame_free(&frame);
    av_packet_free(&packet);

    std::vector<int16_t> out;
    if (rate <= 0 || mono.empty())
        return out;
    double step = static_cast<double>(rate) / kAudioRate;
    std::size_t count = std::min(kMaxAudioSamples, static_cast<std::size_t>(mono.size() / step));
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        double at = i * step;
        std::size_t index = static_cast<std::size_t>(at);
        double fraction = at - index;
        float a = mono[std::min(index, mono.size() - 1)];
        float b = mono[std::min(index + 1, mono.size() - 1)];
        double value = (a + (b - a) * fraction) * 32767.0;
        out[i] = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
    return out;
}

// ---- writing

namespace {

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    ~Writer()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format && !(format->oformat->flags & AVFMT_NOFILE))
            avio_closep(&format->pb);
        avformat_free_context(format);
        av_packet_free(&packet);
    }

    bool Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        return avcodec_send_frame(codec, frame) >= 0 && Drain(codec, stream);
    }
};

AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* format, AVStream** stream)
{
    const AVCodec* encoder = avcodec_find_encoder(id);
    if (!encoder)
        return nullptr;
    *stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    return *stream && codec ? codec : nullptr;
}

} // namespace

bool WriteMovieFile(const char* path, int width, int height, int framesPerSecond,
                    const std::vector<std::vector<uint16_t>>& frames, const std::vector<int16_t>& samples)
{
    Writer writer;
    if (avformat_alloc_output_context2(&writer.format, nullptr, "avi", path) < 0)
        return false;
    writer.video = OpenEncoder(AV_CODEC_ID_RAWVIDEO, writer.format, &writer.videoStream);
    if (!writer.video)
        return false;
    writer.video->width = width;
    writer.video->height = height;
    writer.video->pix_fmt = AV_PIX_FMT_BGR24;
    writer.video->time_base = AVRational{1, framesPerSecond};
    writer.videoStream->time_base = writer.video->time_base;
    if (avcodec_open2(writer.video, writer.video->codec, nullptr) < 0 ||
        avcodec_parameters_from_context(writer.videoStream->codecpar, writer.video) < 0)
        return false;
    if (!samples.empty()) {
        writer.audio = OpenEncoder(AV_CODEC_ID_PCM_S16LE, writer.format, &writer.audioStream);
        if (!writer.audio)
            return false;
        writer.audio->sample_rate = MovieDecoder::kAudioRate;
        writer.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&writer.audio->ch_layout, 1);
        writer.audio->time_base = AVRational{1, MovieDecoder::kAudioRate};
        writer.audioStream->time_base = writer.audio->time_base;
        if (avcodec_open2(writer.audio, writer.audio->codec, nullptr) < 0 ||
            avcodec_parameters_from_context(writer.audioStream->codecpar, writer.audio) < 0)
            return false;
    }
    if (avio_open(&writer.format->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(writer.format, nullptr) < 0)
        return false;

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_BGR24;
    picture->width = width;
    picture->height = height;
    bool ok = av_frame_get_buffer(picture, 0) >= 0;
    std::size_t samplesPerFrame = static_cast<std::size_t>(MovieDecoder::kAudioRate / framesPerSecond);
    std::size_t sampleAt = 0;
    for (std::size_t i = 0; ok && i < frames.size(); ++i) {
        ok = av_frame_make_writable(picture) >= 0 && frames[i].size() >= static_cast<std::size_t>(width) * height;
        for (int y = 0; ok && y < height; ++y) {
            uint8_t* row = picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0];
            for (int x = 0; x < width; ++x) {
                uint16_t p = frames[i][static_cast<std::size_t>(y) * width + x];
                row[3 * x + 0] = static_cast<uint8_t>((p & 0x1F) << 3);
                row[3 * x + 1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
                row[3 * x + 2] = static_cast<uint8_t>((p >> 11) << 3);
            }
        }
        picture->pts = static_cast<int64_t>(i);
        ok = ok && writer.Send(writer.video, writer.videoStream, picture);
        if (ok && writer.audio && sampleAt < samples.size()) {
            // The last frame takes what is left of the sound.
            std::size_t left = samples.size() - sampleAt;
            std::size_t count = i + 1 == frames.size() ? left : std::min(samplesPerFrame, left);
            AVFrame* sound = av_frame_alloc();
            sound->format = AV_SAMPLE_FMT_S16;
            sound->nb_samples = static_cast<int>(count);
            sound->sample_rate = MovieDecoder::kAudioRate;
            av_channel_layout_default(&sound->ch_layout, 1);
            ok = av_frame_get_buffer(sound, 0) >= 0;
            if (ok) {
                std::copy_n(samples.data() + sampleAt, count, reinterpret_cast<int16_t*>(sound->data[0]));
                sound->pts = static_cast<int64_t>(sampleAt);
                ok = writer.Send(writer.audio, writer.audioStream, sound);
            }
            sampleAt += count;
            av_frame_free(&sound);
        }
    }
    av_frame_free(&picture);
    ok = ok && writer.Send(writer.video, writer.videoStream, nullptr);
    if (ok && writer.audio)
        ok = writer.Send(writer.audio, writer.audioStream, nullptr);
    return av_write_trailer(writer.format) >= 0 && ok;
}
