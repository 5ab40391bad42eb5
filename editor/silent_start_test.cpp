// The real programs on a machine whose GStreamer has no plug-ins (GStreamer's plug-in paths
// pointed at an empty folder): the editor opening an album with music, and an exported album
// with music and a flip sound, must start, show their pages and end normally, silent and
// with one line saying why.
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "export/exe_exporter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using folivo::album::TAlbumManager;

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
        m_album.Pages(1)->AddNote(QStringLiteral("Silence, please"), 500, 500, 9000, 3000,
                                  QStringLiteral("<$N>"), 0x000000);
    }

    // Runs program offscreen with GStreamer's plug-in paths on the empty folder and its
    // registry in the test's folder, so the user's registry cache is left alone.
    TRun Run(const QString& program, const QStringList& args,
             const QList<QPair<QString, QString>>& extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString empty = m_dir.filePath(QStringLiteral("no-plugins"));
        env.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH"), empty);
        env.insert(QStringLiteral("GST_PLUGIN_PATH"), empty);
        env.insert(QStringLiteral("GST_REGISTRY"), m_dir.filePath(QStringLiteral("registry.bin")));
        env.remove(QStringLiteral("FOLIVO_PLAYER_SILENT"));
        for (const auto& [name, value] : extra) {
            env.insert(name, value);
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAll())};
    }

    QTemporaryDir m_dir;
    QString m_wave;
    TAlbumManager m_album;
};

TEST_F(SilentStartTest, EditorOpensAnAlbumWithMusic) {
    const QString album = m_dir.filePath(QStringLiteral("music.fvl"));
    m_album.SaveToFile(album);
    const TRun run = Run(QStringLiteral(FOLIVO_EDITOR_PROGRAM), {album},
                         {{QStringLiteral("FOLIVO_QUIT_AFTER_START"), QStringLiteral("1")}});
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
    EXPECT_EQ(run.Output.count(QStringLiteral("no music")), 1) << run.Output.toStdString();
}

TEST_F(SilentStartTest, ExportedAlbumWithMusicShowsItsPages) {
    const QString program = m_dir.filePath(QStringLiteral("album"));
    {
        folivo::exporting::TExeExporter exporter(m_album, m_dir.filePath(QStringLiteral("a.fvl")));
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
    EXPECT_TRUE(run.Output.contains(QStringLiteral("no music"))) << run.Output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shots + QStringLiteral("_1.png")));
}

} // namespace
