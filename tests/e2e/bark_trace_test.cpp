#include <QDataStream>
#include <QProcess>

#include "game_test.h"

namespace kestrun {
namespace {

class BarkTrace : public testing::Test {
protected:
    /// With a chunk of odd size before the samples, as editors leave them.
    static QByteArray Wav(const std::vector<qint16>& samples, quint16 channels = 1, quint32 rate = 44100,
                          quint16 bits = 16) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF\0\0\0\0WAVEfmt ", 16);
        out << quint32{16} << quint16{1} << channels << rate << rate * 2 << quint16{2} << bits;
        out.writeRawData("LIST\1\0\0\0x\0data", 14);
        out << static_cast<quint32>(samples.size() * 2);
        for (const qint16 sample : samples) out << sample;
        return bytes;
    }

    int Trace(const QByteArray& content) {
        QFile file(folder.filePath("sound.wav"));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        tool.start(QCoreApplication::applicationDirPath() + "/kestrun-bark-trace", {file.fileName()});
        tool.waitForFinished();
        return tool.exitCode();
    }

    QTemporaryDir folder;
    QProcess tool;
};

TEST_F(BarkTrace, MatchesASeparateComputation) {
    // Square waves: a loud dull one, a pause, a long bright one, a pause, and part of a frame.
    std::vector<qint16> samples;
    for (const auto& [half, height, frames] :
         {std::tuple{60, 16000, 6}, {1, 0, 6}, {8, 4000, 40}, {1, 0, 3}}) {
        for (int i = 0; i < frames * 735; ++i) samples.push_back(i / half % 2 ? -height : height);
    }
    samples.resize(samples.size() + 700);
    ASSERT_EQ(Trace(Wav(samples)), 0);

    const QByteArrayList rows = tool.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(rows.size(), 1 + 55);
    EXPECT_EQ(rows[0], "frame,rms,score,power,barking");
    // Worked out in double precision, without this program's code.
    const std::array<double, 5> expected[] = {{1, 0.4137, 0, 0, 0},
                                              {7, 0.2594, 0, 0, 0},
                                              {13, 0.1034, 0.0364, 0.0161, 0},
                                              {16, 0.1221, 0.3303, 0.2115, 0},
                                              {18, 0.1221, 0.3201, 0.2875, 1},
                                              {30, 0.1221, 0.2648, 0.2796, 0},
                                              {42, 0.1221, 0.1266, 0.1667, 0},
                                              {52, 0.1221, 0.0262, 0.0482, 0},
                                              {55, 0, 0, 0.0196, 0}};
    for (const auto& row : expected) {
        const QByteArrayList cells = rows[static_cast<int>(row[0])].split(',');
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(cells.value(i).toDouble(), row[i], 1e-4) << "frame " << row[0];
    }
}

TEST_F(BarkTrace, RefusesOtherFiles) {
    const std::vector<qint16> samples(2000);
    const std::pair<QByteArray, std::string> cases[] = {{"", "not a WAV file"},
                                                        {Wav(samples, 2), "not mono"},
                                                        {Wav(samples, 1, 48000), "not 44100 Hz"},
                                                        {Wav(samples, 1, 44100, 8), "not 16-bit PCM"},
                                                        {Wav(samples).left(30), "no samples"},
                                                        {Wav(samples).chopped(10), "cut short"}};
    for (const auto& [content, reason] : cases) {
        EXPECT_EQ(Trace(content), 1);
        EXPECT_THAT(tool.readAllStandardError().toStdString(), testing::HasSubstr(reason));
        EXPECT_EQ(tool.readAllStandardOutput(), "");
    }
}

}  // namespace
}  // namespace kestrun
