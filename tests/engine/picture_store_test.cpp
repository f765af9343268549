/*
 * Checks that pictures saved under a key come back pixel for pixel, and that a damaged or
 * mismatched file reads as a null image. The key is made from the drawing's bytes and the size;
 * Save, FileOf and Load all work from it. The damage test writes through the store, spoils the
 * file behind its back, then loads again.
 */
#include "engine/ui/picture_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kestrun {
namespace {

// No channel wraps at the sizes used: at 33 by 20 the largest red is 32 * 7 = 224.
QImage Gradient(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgba(x * 7, y * 5, x ^ y, 255));
    }
    return image;
}

TEST(PictureStoreKey, ChangesWithTheDrawingAndItsSizeAndWithNothingElse) {
    const QByteArray drawing = "<svg><rect width='4' height='4'/></svg>";
    const QString key = PictureStore::Key(drawing, {40, 30});
    EXPECT_EQ(PictureStore::Key(QByteArray(drawing), {40, 30}), key);
    EXPECT_NE(PictureStore::Key("<svg><rect width='5' height='4'/></svg>", {40, 30}), key);
    // Same area with the sides swapped: the key must tell width from height.
    EXPECT_NE(PictureStore::Key(drawing, {30, 40}), key);
    EXPECT_NE(PictureStore::Key(drawing, {40, 31}), key);
}

TEST(PictureStoreFiles, GiveBackWhatWasSavedAndReadAsMissingWhenDamagedOrOfAnotherKey) {
    const QTemporaryDir folder;
    const PictureStore store(folder.filePath("pictures"));
    const QString key = PictureStore::Key("drawing", {33, 20});
    const QImage image = Gradient({33, 20});
    EXPECT_TRUE(store.Load(key).isNull()) << "nothing kept yet";

    const auto change = [&](const std::function<void(QByteArray&)>& damage) {
        QFile file(store.FileOf(key));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        damage(bytes);
        // Emptying the file also moves the position, left at the end by readAll, back to the start
        // for the write.
        file.resize(0);
        file.write(bytes);
    };
    // The offsets fit the store's file layout and have to move with it.
    const std::pair<const char*, std::function<void(QByteArray&)>> damages[] = {
        {"cut short", [](QByteArray& bytes) { bytes.chop(1); }},
        {"one pixel changed", [](QByteArray& bytes) { bytes[bytes.size() - 7] ^= 0x10; }},
        {"a size changed", [](QByteArray& bytes) { bytes[12] ^= 0x01; }},
        {"another layout", [](QByteArray& bytes) { bytes[7] = '9'; }},
        {"longer", [](QByteArray& bytes) { bytes.append("more"); }},
        {"empty", [](QByteArray& bytes) { bytes.clear(); }},
        {"noise", [](QByteArray& bytes) { bytes.fill('x'); }},
    };
    for (const auto& [what, damage] : damages) {
        store.Save(key, image);
        // A good load first proves that the null image below comes from the damage.
        ASSERT_EQ(store.Load(key), image) << what;
        change(damage);
        EXPECT_TRUE(store.Load(key).isNull()) << what;
    }
    // Saved again, it holds once more.
    store.Save(key, image);
    EXPECT_EQ(store.Load(key), image);

    // A file under the name of another key is not taken for it.
    const QString other = PictureStore::Key("drawing", {34, 20});
    // QFile::copy refuses to overwrite an existing file.
    QFile::remove(store.FileOf(other));
    ASSERT_TRUE(QFile::copy(store.FileOf(key), store.FileOf(other)));
    EXPECT_TRUE(store.Load(other).isNull());
}

TEST(PictureStoreFiles, KeepNothingWithoutAFolderOrInOneThatCannotBeWritten) {
    const PictureStore nowhere;
    nowhere.Save("key", Gradient({4, 4}));
    EXPECT_TRUE(nowhere.Load("key").isNull());

    const QTemporaryDir folder;
    // A plain file where the folder should be blocks the store even for a user whom permissions
    // would not stop.
    QFile blocker(folder.filePath("pictures"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const PictureStore blocked(blocker.fileName());
    blocked.Save("key", Gradient({4, 4}));
    EXPECT_TRUE(blocked.Load("key").isNull());
}

}  // namespace
}  // namespace kestrun
