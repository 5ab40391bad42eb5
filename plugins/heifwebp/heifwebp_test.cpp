// The shipped plug-in, loaded the way the editor loads it: from the program's decoders
// folder through TFileImageManager.
#include "resources/file_image_manager.h"
#include "resources/image_error.h"
#include "resources/test_pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <webp/encode.h>

// The HEVC encoder used only to make test files keeps one allocation until process exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace folivo::resources {
namespace {

using testing::MeanDifference;
using testing::PhotoLike;

// ASSERT_TRUE leaves only this helper, not the calling test, which goes on after the recorded
// failure.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encodes lossily at quality 92, so the tests compare the result with a tolerance. The QByteArray
// constructor copies the bytes, which is why libwebp's buffer can be freed before returning.
QByteArray EncodeWebp(const QImage& rgb) {
    uint8_t* out = nullptr;
    const size_t size =
        WebPEncodeRGB(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), 92, &out);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    WebPFree(out);
    return bytes;
}

// False when this libheif has no HEVC encoder.
bool WriteHeic(const QImage& rgb, const QString& path) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    heif_encoder_set_lossy_quality(encoder, 92);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y) {
        // Both sides may pad their rows, so each row is copied alone and without padding: 96
        // pixels make 288 bytes.
        std::memcpy(plane + y * stride, rgb.constScanLine(y), rgb.width() * 3);
    }
    // The file is written only if encoding succeeded. The result is kept in a variable so that the
    // libheif objects are released either way.
    const bool ok =
        heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
            heif_error_Ok &&
        heif_context_write_to_file(context, path.toUtf8().constData()).code == heif_error_Ok;
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// Gives each test a new manager with the plug-ins of the build's decoder folder loaded, and a
// temporary folder that is deleted with the fixture.
class HeifWebpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_manager = std::make_unique<TFileImageManager>(QStringLiteral(FOLIVO_DECODER_DIR));
        m_manager->LoadPlugins();
        // A fatal failure in SetUp keeps the test body from running, so a missing plug-in shows up
        // here and not as a row of load errors.
        ASSERT_GE(m_manager->PluginCount(), 1);
    }
    QTemporaryDir m_dir;
    std::unique_ptr<TFileImageManager> m_manager;
};

// Looks for the plug-in by file name among all loaded ones, so further decoders in the folder do
// not disturb the test.
TEST_F(HeifWebpTest, IsRegisteredAndNamedInTheFilter) {
    bool found = false;
    for (int i = 0; i < m_manager->PluginCount(); ++i) {
        found |= m_manager->Entries()[i].Name == QStringLiteral("heifwebp.dcd");
    }
    EXPECT_TRUE(found);
    QString filter;
    m_manager->GetFilter(filter);
    EXPECT_TRUE(filter.contains(QStringLiteral("*.heic;*.heif;"))) << filter.toStdString();
    // The plug-in's own list ends in "*.webp" without a semicolon; the one expected here has to
    // come from the host's side.
    EXPECT_TRUE(filter.contains(QStringLiteral("*.webp;"))) << filter.toStdString();
}

// The names "b.WebP" and "d.HEIC" hold the same kind of data as their lower-case partners and
// check that the case of an extension does not matter.
TEST_F(HeifWebpTest, DecodesWebpAndHeic) {
    const QImage photo = PhotoLike(96, 64);
    WriteFile(m_dir.filePath("a.webp"), EncodeWebp(photo));
    WriteFile(m_dir.filePath("b.WebP"), EncodeWebp(photo));
    QStringList names = {"a.webp", "b.WebP"};
    if (WriteHeic(photo, m_dir.filePath("c.heic"))) {
        QFile::copy(m_dir.filePath("c.heic"), m_dir.filePath("d.HEIC"));
        names << "c.heic"
              << "d.HEIC";
    } else {
        // Records a failure without leaving the test, so the WebP files are still checked.
        ADD_FAILURE() << "libheif has no HEVC encoder here: HEIC not checked";
    }
    for (const QString& name : names) {
        QImage image;
        m_manager->LoadImage(m_dir.filePath(name), image);
        EXPECT_EQ(image.size(), photo.size()) << name.toStdString();
        // The sources have no alpha, so the plug-in must ask for the three-byte format and not for
        // RGBA.
        EXPECT_EQ(image.format(), QImage::Format_RGB888) << name.toStdString();
        // Lossy encoding changes single pixels, so the average difference is limited instead of
        // asking for equal pictures.
        EXPECT_LT(MeanDifference(image, photo), 6.0) << name.toStdString();
    }
}

// Uses the lossless encoder so that the one opaque pixel can be compared exactly. For the
// transparent pixel only alpha is checked, since the encoder is free to change colours that cannot
// be seen.
TEST_F(HeifWebpTest, WebpWithAlphaKeepsIt) {
    QImage rgba(20, 10, QImage::Format_RGBA8888);
    rgba.fill(QColor(255, 0, 0, 0));
    rgba.setPixelColor(3, 3, QColor(0, 0, 255, 255));
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                               rgba.bytesPerLine(), &out);
    WriteFile(m_dir.filePath("alpha.webp"),
              QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size)));
    WebPFree(out);
    QImage image;
    m_manager->LoadImage(m_dir.filePath("alpha.webp"), image);
    ASSERT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 0, 255));
}

// Every bad file must end in an ImageException that names its path and must leave the image null.
// The set covers truncated, empty and foreign content; "jpeg.webp" holds the start of a JPEG, so
// it reaches the WebP decoder by its name alone.
TEST_F(HeifWebpTest, DamagedFilesGiveTheLoadersError) {
    const QByteArray webp = EncodeWebp(PhotoLike(64, 48));
    WriteFile(m_dir.filePath("cut.webp"), webp.left(webp.size() / 2));
    WriteFile(m_dir.filePath("empty.webp"), {});
    WriteFile(m_dir.filePath("text.heic"), "not a picture");
    WriteFile(m_dir.filePath("empty.heic"), {});
    WriteFile(m_dir.filePath("jpeg.webp"), QByteArray("\xFF\xD8\xFF\xE0", 4));
    // A VP8L header claiming 16384 x 16384 pixels with no data behind it.
    QByteArray bomb("RIFF\x00\x00\x00\x00WEBPVP8L\x00\x00\x00\x00\x2F", 21);
    // A VP8L header stores width - 1 in the low 14 bits and height - 1 in the next 14, so 16383
    // stands for 16384. Together they make 0x0FFFFFFF, appended lowest byte first as FF FF FF 0F.
    const uint32_t bits = (16383u) | (16383u << 14);
    for (int i = 0; i < 4; ++i) {
        bomb.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    bomb.append(QByteArray(16, '\0'));
    WriteFile(m_dir.filePath("bomb.webp"), bomb);
    for (const char* name :
         {"cut.webp", "empty.webp", "text.heic", "empty.heic", "jpeg.webp", "bomb.webp"}) {
        QImage image;
        try {
            m_manager->LoadImage(m_dir.filePath(name), image);
            // Reached only when LoadImage returns normally, which is the failure this test looks
            // for.
            ADD_FAILURE() << name << " loaded";
        } catch (const ImageException& e) {
            EXPECT_TRUE(e.Message().contains(m_dir.filePath(name))) << e.what();
        }
        EXPECT_TRUE(image.isNull()) << name;
    }
}

} // namespace
} // namespace folivo::resources
