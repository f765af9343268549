// Prints, frame by frame, what the game's bark analysis makes of a recording.

#include <QFile>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "battle/detector/bark_analysis.h"

namespace kestrun {
namespace {

// Loads the whole recording, checks its format, then feeds one BarkAnalysis overlapping windows in
// time order and prints a CSV row for each. 44100 / 60 is exactly 735, so frames never drift from
// the samples. A window of 1024 shares 289 samples with the one before it.
constexpr int SampleRate = 44100;
constexpr int FrameRate = 60;
constexpr std::size_t SamplesPerFrame = SampleRate / FrameRate;
constexpr std::size_t Window = 1024;

// The cast to an unsigned byte stops a negative char from filling the upper bits. Bytes 44 AC 00
// 00 give 0x44 + (0xAC << 8) = 44100. The caller must make sure that `at + size` lies within
// `bytes`, with `size` at most 4.
std::uint32_t LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + i])} << 8 * i;
    return value;
}

void CheckFormat(const QByteArray& format) {
    constexpr std::uint32_t Pcm = 1;
    constexpr std::uint32_t Extensible = 0xFFFE;
    if (format.size() < 16) throw std::runtime_error("no format before the samples");

    // An extensible header keeps the real format code in the first two bytes of its subformat, at
    // offset 24. One too short to hold it stays at 0xFFFE and fails the PCM test below.
    const bool isExtensible = LittleEndian(format, 0, 2) == Extensible && format.size() >= 26;
    if (LittleEndian(format, isExtensible ? 24 : 0, 2) != Pcm || LittleEndian(format, 14, 2) != 16) {
        throw std::runtime_error("the samples are not 16-bit PCM");
    }
    if (LittleEndian(format, 2, 2) != 1) throw std::runtime_error("the recording is not mono");
    if (LittleEndian(format, 4, 4) != SampleRate) throw std::runtime_error("the sample rate is not 44100 Hz");
}

/// The bytes of the samples.
QByteArray ReadWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray header = file.read(12);
    // Bytes 4 to 7, the RIFF size, are ignored. A file shorter than 12 bytes fails here too.
    if (!header.startsWith("RIFF") || header.mid(8) != "WAVE") throw std::runtime_error("not a WAV file");

    const QByteArray chunks = file.readAll();
    QByteArray format;
    for (qsizetype at = 0; at + 8 <= chunks.size();) {
        const QByteArray name = chunks.mid(at, 4);
        const qsizetype size = LittleEndian(chunks, at + 4, 4);
        // `mid` stops at the end of the file, so content shorter than `size` is how a cut file
        // shows.
        QByteArray content = chunks.mid(at + 8, size);
        if (name == "fmt ") format = content;
        if (name == "data") {
            CheckFormat(format);
            // A recorder that writes to a pipe cannot know the size, and claims about 2 GiB or more.
            const bool sizeIsKnown = size < 0x7FFF0000;
            if (sizeIsKnown && content.size() < size) throw std::runtime_error("the file is cut short");
            return content;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + size % 2;
    }
    throw std::runtime_error("the file holds no samples");
}

void PrintTrace(const QByteArray& pcm) {
    std::vector<float> samples(Window);  // Silence before the start.
    for (qsizetype at = 0; at + 2 <= pcm.size(); at += 2) {
        samples.push_back(static_cast<std::int16_t>(LittleEndian(pcm, at, 2)) / 32768.0f);
    }

    BarkAnalysis analysis;
    std::puts("frame,rms,score,power,barking");
    // The silence in front lets window n end at recorded sample 735 * n. The first holds 289 zeros
    // and 735 samples, and one second of sound gives 60 rows. A last frame that is not full is
    // left out.
    for (std::size_t frame = 1; frame * SamplesPerFrame + Window <= samples.size(); ++frame) {
        analysis.ProcessWindow(std::span(samples).subspan(frame * SamplesPerFrame, Window), 1.0f / FrameRate,
                               true);
        std::printf("%zu,%.6f,%.6f,%.6f,%d\n", frame, analysis.CurrentRms(), analysis.CurrentBarkScore(),
                    analysis.BarkPower(), analysis.IsBarking());
    }
}

}  // namespace
}  // namespace kestrun

int main(int argc, char** argv) {
    const bool wantsHelp = argc == 2 && std::string_view(argv[1]) == "--help";
    if (argc != 2 || wantsHelp) {
        std::fputs("Usage: kestrun-bark-trace FILE.wav (mono, 16-bit, 44.1 kHz)\n",
                   wantsHelp ? stdout : stderr);
        return wantsHelp ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    try {
        // The file is read and checked before the first row is printed, so a refused file leaves
        // stdout empty.
        kestrun::PrintTrace(kestrun::ReadWav(QFile::decodeName(argv[1])));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kestrun-bark-trace: %s: %s\n", argv[1], error.what());
        return EXIT_FAILURE;
    }
}
