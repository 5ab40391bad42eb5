#include "resources/media_backend.h"

#include <QImageReader>
#include <gtest/gtest.h>

using namespace folivo::resources;

// What the programs load at run time instead of linking: a machine without one of these
// packages fails here, not at a user's first start.
TEST(RuntimeTest, ThisMachineHasWhatTheProgramsLoad) {
    EXPECT_EQ(MusicBackendProblem().toStdString(), "");
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* format : {"jpeg", "png", "bmp", "gif"}) {
        EXPECT_TRUE(formats.contains(format)) << format;
    }
}

TEST(MediaBackendTest, TheRegistryCheckNamesWhatIsMissing) {
    EXPECT_EQ(MissingGstElements({QStringLiteral("queue"), QStringLiteral("folivo-no-such")}),
              QStringList{QStringLiteral("folivo-no-such")});
    EXPECT_TRUE(MissingGstElements(RequiredGstElements()).isEmpty());
}
