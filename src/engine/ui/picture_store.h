#pragma once

#include <QImage>
#include <QString>

namespace kestrun {

/// Drawn pictures kept on disk, so that a start shows them without drawing them again. Each file holds
/// its whole key and a checksum of its pixels: a file of another key, or a damaged one, reads as missing.
class PictureStore {
public:
    /// Without a folder it keeps nothing.
    explicit PictureStore(QString folder = {});

    /// Names what decides a drawing's pixels: the drawing itself, its size and the code that draws it.
    static QString Key(const QByteArray& drawing, QSize pixelSize);

    /// A null image when the store has none for `key`, or only a file that does not hold up.
    QImage Load(const QString& key) const;
    /// Replaces the file in one step; a failure only costs a drawing at the next start. Safe on any thread.
    void Save(const QString& key, const QImage& image) const;

    QString FileOf(const QString& key) const;

private:
    QString folder;
};

}  // namespace kestrun
