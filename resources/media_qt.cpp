/*
 * Plays music through Qt Multimedia behind the IMusicControl interface. Registering only hands
 * over a factory; the player objects are built when that factory runs and MusicBackendProblem
 * returns an empty text. A reported problem or an exception gives the factory's caller a null
 * pointer.
 */
#include "resources/media_qt.h"

#include "resources/media_backend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace folivo::resources {
namespace {

class MediaMusicControl : public IMusicControl {
public:
    MediaMusicControl() : m_output(new QAudioOutput(&m_host)), m_player(new QMediaPlayer(&m_host)) {
        m_player->setAudioOutput(m_output);
        m_player->setLoops(QMediaPlayer::Infinite);
    }
    void SetFile(const QString& fileName) override {
        m_player->setSource(QUrl::fromLocalFile(fileName));
    }
    void Play() override { m_player->play(); }
    void Stop() override { m_player->stop(); }
    void SetMuted(bool muted) override { m_output->setMuted(muted); }
    bool Muted() const override { return m_output->isMuted(); }
    // Qt plays without a host window; the hosting window only ties the objects' lifetime.
    void SetHost(QObject*) override {}

private:
    // Has to stay declared before the two pointers: members are initialised in declaration order,
    // and both objects take its address as parent. Its destructor deletes them.
    QObject m_host; // parent of the player objects
    QAudioOutput* m_output;
    QMediaPlayer* m_player;
};

} // namespace

std::unique_ptr<IMusicControl> CreateMediaMusicControl() {
    const QString problem = MusicBackendProblem();
    if (!problem.isEmpty()) {
        ReportSilence("music", problem);
        return nullptr;
    }
    return std::make_unique<MediaMusicControl>();
}

void RegisterMediaMusicFallback() {
    SetMusicFallback([] {
        try {
            return CreateMediaMusicControl();
        } catch (...) {
            // Spelled out because both returns of the lambda must deduce the same type, which a
            // bare nullptr would break.
            return std::unique_ptr<IMusicControl>();
        }
    });
}

} // namespace folivo::resources
