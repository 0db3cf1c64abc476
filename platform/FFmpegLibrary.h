#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the movie code calls.
#define TROV_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_default) \
    X(av_find_best_stream) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_make_writable) \
    X(av_frame_unref) \
    X(av_get_packed_sample_fmt) \
    X(av_interleaved_write_frame) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_rescale_ts) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_rescale_q) \
    X(av_sample_fmt_is_planar) \
    X(av_seek_frame) \
    X(av_write_trailer) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_encoder) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_output_context2) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_free_context) \
    X(avformat_new_stream) \
    X(avformat_open_input) \
    X(avformat_write_header) \
    X(avio_closep) \
    X(avio_open) \
    X(sws_freeContext) \
    X(sws_getCachedContext) \
    X(sws_scale)

// The functions, taken from the FFmpeg libraries when a movie is first opened or written rather
// than linked: those libraries bring some hundred more, and every library loaded later (the
// OpenGL driver's among them) would search them all for each of its symbols at start-up.
struct FFmpegFunctions {
#define TROV_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    TROV_FFMPEG_FUNCTIONS(TROV_FFMPEG_POINTER)
#undef TROV_FFMPEG_POINTER
};

// Loads the libraries at the first call and answers the same table from then on; null when a
// library or one of the functions is missing (reported once on standard error). Safe to call
// from several threads.
const FFmpegFunctions* LoadFFmpeg();
