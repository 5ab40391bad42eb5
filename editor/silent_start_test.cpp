// The real programs on a machine with no sound server, no audio device and a GStreamer
// without plug-ins (the server's address, ALSA's configuration and GStreamer's plug-in paths
// pointed at nothing): the editor opening an album with music (a wave file our engine
// decodes, or a file only its Qt Multimedia fallback would play), and an exported album with
// music and a flip sound, must start, show their pages and end normally, silent and with one
// line saying why. What each shows is compared with folivo-cli's rendering of the same spread
// at the same size.
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "export/exe_exporter.h"
#include "resources/file_image_manager.h"
#include "resources/source_registration.h"
#include "resources/test_pictures.h"
#include "testing/child_process.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using folivo::album::TAlbumManager;
using folivo::resources::testing::MeanDifference;
using folivo::testing::RunChild;

// A short, valid 8-bit mono wave file.
QString WriteWave(const QString& fileName) {
    const QByteArray samples(8000, char(0x80));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return fileName;
}

struct TRun {
    int Code = -1;
    QString Output;
};

class SilentStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("no-plugins"))));
        m_wave = WriteWave(m_dir.filePath(QStringLiteral("music.wav")));
        ASSERT_FALSE(m_wave.isEmpty());
        m_album.NewAlbum();
        m_album.Properties().BgndMusic = m_wave;
        m_album.Properties().FlipSound = m_wave;
        // Each page its own picture, so that what the programs show does not hang on which
        // themes this build has (folivo-cli draws its own where there are none).
        for (int i = 0; i < m_album.PageCount(); ++i) {
            QImage picture(300, 400, QImage::Format_RGB888);
            picture.fill(QColor::fromHsv(i * 360 / m_album.PageCount(), 160, 220));
            const QString file = m_dir.filePath(QStringLiteral("page%1.png").arg(i));
            ASSERT_TRUE(picture.save(file));
            m_album.Pages(i)->Background = file;
        }
        m_album.Pages(1)->AddNote(QStringLiteral("Silence, please"), 500, 500, 9000, 3000,
                                  QStringLiteral("<$N>"), 0x000000);
    }

    // Runs program offscreen with no sound server or ALSA device to find, GStreamer's plug-in
    // paths on the empty folder and its registry in the test's folder, so the user's registry
    // cache is left alone.
    TRun Run(const QString& program, const QStringList& args,
             const QList<QPair<QString, QString>>& extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString empty = m_dir.filePath(QStringLiteral("no-plugins"));
        env.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH"), empty);
        env.insert(QStringLiteral("GST_PLUGIN_PATH"), empty);
        env.insert(QStringLiteral("GST_REGISTRY"), m_dir.filePath(QStringLiteral("registry.bin")));
        env.insert(QStringLiteral("PULSE_SERVER"),
                   QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-server")));
        const QString noAlsa = m_dir.filePath(QStringLiteral("no-alsa.conf"));
        QFile(noAlsa).open(QIODevice::WriteOnly); // defines no device at all
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"), noAlsa);
        env.remove(QStringLiteral("FOLIVO_PLAYER_SILENT"));
        for (const auto& [name, value] : extra) {
            env.insert(name, value);
        }
        folivo::testing::TChildOptions options;
        options.Environment = env;
        options.MergeErr = true;
        const auto run = RunChild(program, args, options);
        return {run.ExitCode, run.Text()};
    }

    // Checks that shot shows spread of album as folivo-cli draws it at the same size: close to
    // it (anti-aliasing and smoothing apart), and further from every other spread.
    void ExpectShowsSpread(const QString& shot, const QString& album, int spread) {
        const QImage shown(shot);
        ASSERT_FALSE(shown.isNull()) << "no picture in " << shot.toStdString();
        const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
        std::vector<double> differences;
        for (int k = 0; k < 3; ++k) {
            const QString png = m_dir.filePath(QStringLiteral("spread%1.png").arg(k));
            const auto run = RunChild(
                QStringLiteral(FOLIVO_CLI_PROGRAM),
                {"render", album, "--spread", QString::number(k), "--size", size, "-o", png});
            ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            differences.push_back(MeanDifference(shown, QImage(png)));
        }
        EXPECT_LT(differences[std::size_t(spread)], 2.0) << "spread " << spread;
        for (int k = 0; k < 3; ++k) {
            if (k != spread) {
                EXPECT_GT(differences[std::size_t(k)], differences[std::size_t(spread)] + 10.0)
                    << "spread " << k << " looks like the shown spread " << spread;
            }
        }
    }

    QTemporaryDir m_dir;
    QString m_wave;
    TAlbumManager m_album;
};

TEST_F(SilentStartTest, EditorOpensAnAlbumWithMusic) {
    const QString album = m_dir.filePath(QStringLiteral("music.fvl"));
    m_album.SaveToFile(album);
    const QString shot = m_dir.filePath(QStringLiteral("editor.png"));
    const TRun run = Run(QStringLiteral(FOLIVO_EDITOR_PROGRAM), {album},
                         {{QStringLiteral("FOLIVO_QUIT_AFTER_START"), QStringLiteral("1")},
                          {QStringLiteral("FOLIVO_EDITOR_SNAPSHOT"), shot}});
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
    EXPECT_EQ(run.Output.count(QStringLiteral("no music: no sound server answers")), 1)
        << run.Output.toStdString();
    EXPECT_EQ(run.Output.count(QStringLiteral("no music")), 1) << run.Output.toStdString();
    ExpectShowsSpread(shot, album, 0);
}

// Music our decoder refuses goes to the editor's Qt Multimedia fallback, whose GStreamer has
// nothing to build a player from here: one line says so, and no player is made.
TEST_F(SilentStartTest, EditorWithMusicOnlyQtCouldPlay) {
    QFile m4a(m_dir.filePath(QStringLiteral("music.m4a")));
    ASSERT_TRUE(m4a.open(QIODevice::WriteOnly));
    m4a.write(QByteArray("\0\0\0\x14" "ftypM4A \0\0\0\0M4A ", 20));
    m4a.close();
    m_album.Properties().BgndMusic = m4a.fileName();
    const QString album = m_dir.filePath(QStringLiteral("m4a.fvl"));
    m_album.SaveToFile(album);
    const TRun run = Run(QStringLiteral(FOLIVO_EDITOR_PROGRAM), {album},
                         {{QStringLiteral("FOLIVO_QUIT_AFTER_START"), QStringLiteral("1")}});
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
    EXPECT_EQ(run.Output.count(QStringLiteral("no music: GStreamer elements missing")), 1)
        << run.Output.toStdString();
    EXPECT_EQ(run.Output.count(QStringLiteral("no music")), 1) << run.Output.toStdString();
}

TEST_F(SilentStartTest, ExportedAlbumWithMusicShowsItsPages) {
    const QString program = m_dir.filePath(QStringLiteral("album"));
    const QString album = m_dir.filePath(QStringLiteral("a.fvl"));
    m_album.SaveToFile(album);
    {
        // The exporter reads the pages' pictures through the image source, as in the editor.
        folivo::resources::TFileImageManager images;
        folivo::resources::TImageSourceRegistration source(&images);
        folivo::exporting::TExeExporter exporter(m_album, album);
        exporter.SetTemplateFile(QStringLiteral(FOLIVO_PLAYER_TEMPLATE));
        folivo::exporting::ExportOptions options;
        options.FullScreen = false;
        exporter.ExportTo(program, options);
    }
    const QString shots = m_dir.filePath(QStringLiteral("shot"));
    const TRun run = Run(program, {},
                         {{QStringLiteral("FOLIVO_PLAYER_SNAPSHOT"), shots},
                          {QStringLiteral("FOLIVO_PLAYER_SPREADS"), QStringLiteral("2")}});
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
    EXPECT_EQ(run.Output.count(QStringLiteral("no music: no sound server answers")), 1)
        << run.Output.toStdString();
    EXPECT_LE(run.Output.count(QStringLiteral("no sounds: no sound server answers")), 1)
        << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("ALSA lib"))) << run.Output.toStdString();
    ExpectShowsSpread(shots + QStringLiteral("_0.png"), album, 0);
    ExpectShowsSpread(shots + QStringLiteral("_1.png"), album, 1);
}

} // namespace
