/*
 * Stores each picture in a file of its own: a fixed header, the key's bytes, then the raw pixels.
 * Saving converts to one pixel format without padded lines, so that loading can read straight into
 * an image's memory. Loading checks the header, key and file size before it allocates the image,
 * and the checksum last, once the pixels are in.
 */
#include "engine/ui/picture_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace kestrun {
namespace {

/// Raised whenever the drawing or the file's layout changes, so that old files read as missing.
constexpr char Magic[8] = {'K', 'P', 'I', 'C', 'T', '0', '0', '1'};
constexpr auto Format = QImage::Format_ARGB32_Premultiplied;
/// Far beyond any picture of a phone's screen, so that a damaged header cannot ask for gigabytes.
constexpr qint64 MaxPixels = 8192LL * 8192;

// Written and read as raw memory, so the order and sizes of the fields are the file's layout;
// changing them calls for a new Magic.
struct Header {
    char magic[8];
    quint32 keyBytes;
    quint32 width;
    quint32 height;
    quint32 bytesPerLine;
    quint64 checksum;
};

/// Word by word, as a file's megabytes are read at every start; Qt's own hashes change from run to run.
quint64 Checksum(const uchar* bits, qsizetype bytes) {
    constexpr quint64 Prime = 0x100000001b3;
    quint64 sum = 0xcbf29ce484222325;
    qsizetype at = 0;
    // Whole words first, single bytes for the rest: 12 bytes make one word and four single steps.
    for (; at + 8 <= bytes; at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bits + at, 8);
        sum = (sum ^ word) * Prime;
        // Multiplying carries a changed bit only upwards; the shift brings the high bits down
        // again.
        sum ^= sum >> 29;
    }
    for (; at < bytes; ++at) sum = (sum ^ bits[at]) * Prime;
    return sum;
}

}  // namespace

PictureStore::PictureStore(QString folder) : folder(std::move(folder)) {}

QString PictureStore::Key(const QByteArray& drawing, QSize pixelSize) {
    // The same drawing may come out otherwise from another version of Qt's renderer.
    return QString("%1 %2 %3x%4")
        .arg(qVersion(), QCryptographicHash::hash(drawing, QCryptographicHash::Sha1).toHex())
        .arg(pixelSize.width())
        .arg(pixelSize.height());
}

QString PictureStore::FileOf(const QString& key) const {
    if (folder.isEmpty()) return {};
    // The hash gives a name of fixed length without characters that a path would trip over,
    // whatever the key holds.
    return folder + "/" + QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex() +
           ".pixels";
}

QImage PictureStore::Load(const QString& key) const {
    if (folder.isEmpty()) return {};
    QFile file(FileOf(key));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray wantedKey = key.toUtf8();
    Header header{};
    const bool holdsUp = [&] {
        if (file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header) return false;
        // The key's length is compared before it is used, so a damaged count never decides how
        // much is read.
        if (std::memcmp(header.magic, Magic, sizeof Magic) != 0 || header.keyBytes != wantedKey.size())
            return false;
        if (file.read(header.keyBytes) != wantedKey) return false;
        const qint64 pixels = qint64{header.width} * header.height;
        // A 100x50 picture needs 400 bytes per line and exactly 20000 bytes after the key; a file
        // cut short or with extra bytes fails here.
        return pixels > 0 && pixels <= MaxPixels && header.bytesPerLine == header.width * 4 &&
               file.size() - file.pos() == qint64{header.bytesPerLine} * header.height;
    }();
    if (!holdsUp) return {};
    QImage image(static_cast<int>(header.width), static_cast<int>(header.height), Format);
    if (image.isNull() || image.bytesPerLine() != header.bytesPerLine) return {};
    if (file.read(reinterpret_cast<char*>(image.bits()), image.sizeInBytes()) != image.sizeInBytes() ||
        Checksum(image.constBits(), image.sizeInBytes()) != header.checksum)
        return {};
    return image;
}

void PictureStore::Save(const QString& key, const QImage& image) const {
    if (folder.isEmpty() || image.isNull()) return;
    const QImage pixels = image.convertToFormat(Format);
    // Load accepts only lines of four bytes per pixel, so a picture laid out otherwise is not
    // written.
    if (pixels.bytesPerLine() != qsizetype{pixels.width()} * 4) return;
    const QByteArray keyBytes = key.toUtf8();
    Header header{};
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.keyBytes = keyBytes.size();
    header.width = pixels.width();
    header.height = pixels.height();
    header.bytesPerLine = pixels.bytesPerLine();
    header.checksum = Checksum(pixels.constBits(), pixels.sizeInBytes());

    QDir().mkpath(folder);
    QSaveFile file(FileOf(key));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(keyBytes);
    file.write(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
    // The writes go unchecked because QSaveFile remembers a failed one: commit then discards the
    // new data and leaves the old file in place.
    file.commit();
}

}  // namespace kestrun
