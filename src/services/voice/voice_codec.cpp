/*
 * Codes mono float frames into Opus packets and back. Both ends first move the wanted format to
 * values that Opus takes, so frame lengths must be counted from the corrected format. A codec that
 * could not be created stays null: the encoder then gives empty packets and the decoder silence.
 */
#include "services/voice/voice_codec.h"

#include <opus.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kestrun {
namespace {

constexpr std::array OpusRates{8000, 12000, 16000, 24000, 48000};
constexpr std::array OpusDurations{2500, 5000, 10000, 20000, 40000, 60000};
// Smaller than the jitter buffer's own limit of 1200, so a packet made here is not refused there
// for its size. It also caps the highest rates: 510000 bit/s for 20 ms would be 1275 bytes.
constexpr int MaxOpusPacketBytes = 1000;

// On a tie the earlier, smaller option wins: 44100 becomes 48000, but 10000, as far from 8000 as
// from 12000, becomes 8000.
template <std::size_t N>
int Nearest(const std::array<int, N>& allowed, int value) {
    return *std::ranges::min_element(allowed, {}, [value](int option) { return std::abs(option - value); });
}

}  // namespace

VoiceFormat VoiceFormat::Valid() const {
    return {Nearest(OpusRates, samplingRate), Nearest(OpusDurations, frameDuration),
            std::clamp(bitrate, 6000, 510000)};
}

VoiceEncoder::VoiceEncoder(const VoiceFormat& wanted) : format(wanted.Valid()) {
    int error = OPUS_OK;
    // The low-delay mode codes with Opus's music codec alone, which looks 2.5 ms ahead where the speech
    // mode looks 6.5 ms: the other player hears each word 4 ms sooner, and a frame costs less to code.
    encoder = opus_encoder_create(format.samplingRate, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &error);
    if (error != OPUS_OK) encoder = nullptr;
    if (encoder) opus_encoder_ctl(encoder, OPUS_SET_BITRATE(format.bitrate));
}

VoiceEncoder::~VoiceEncoder() {
    if (encoder) opus_encoder_destroy(encoder);
}

// The frame must have exactly FrameSamples, such as 48000 * 20000 / 1000000 = 960. A negative
// length is an Opus error and also ends as an empty packet.
std::string VoiceEncoder::Encode(std::span<const float> frame) {
    if (!encoder || static_cast<int>(frame.size()) != format.FrameSamples()) return {};
    std::string packet(MaxOpusPacketBytes, '\0');
    const opus_int32 length =
        opus_encode_float(encoder, frame.data(), format.FrameSamples(),
                          reinterpret_cast<unsigned char*>(packet.data()), MaxOpusPacketBytes);
    packet.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return packet;
}

VoiceDecoder::VoiceDecoder(const VoiceFormat& wanted) : format(wanted.Valid()) {
    int error = OPUS_OK;
    decoder = opus_decoder_create(format.samplingRate, 1, &error);
    if (error != OPUS_OK) decoder = nullptr;
}

VoiceDecoder::~VoiceDecoder() {
    if (decoder) opus_decoder_destroy(decoder);
}

// The sample count is read from the packet before decoding, so a packet of the wrong length does
// not touch the decoder's state. The frame is filled whatever the result.
bool VoiceDecoder::Decode(std::string_view packet, std::span<float> frame) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(packet.data());
    const auto length = static_cast<opus_int32>(packet.size());
    const int size = static_cast<int>(frame.size());
    // Another length of frame would shift the timeline, so only ours is taken.
    if (decoder && !packet.empty() && opus_decoder_get_nb_samples(decoder, bytes, length) == size &&
        opus_decode_float(decoder, bytes, length, frame.data(), size, 0) == size) {
        return true;
    }
    Conceal(frame);
    return false;
}

// A null packet asks Opus to continue from what it decoded last, so this must use the same decoder
// as the good packets.
void VoiceDecoder::Conceal(std::span<float> frame) {
    const int size = static_cast<int>(frame.size());
    if (!decoder || opus_decode_float(decoder, nullptr, 0, frame.data(), size, 0) != size)
        std::ranges::fill(frame, 0.0f);
}

}  // namespace kestrun
