#include "resources/audio_channel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <optional>
#include <string>
#include <thread>

namespace folivo::resources {
namespace {

// A preloaded sound longer than this is not kept in memory: it plays from its file.
constexpr int kMaxPreloadSeconds = 30;
// How long the destructor waits for the worker before leaving it behind.
constexpr auto kStopWait = std::chrono::seconds(2);

struct TCommand {
    enum class TKind { ckPlay, ckStop, ckPreload, ckQuit } Kind;
    QString FileName;
    bool Loop = false;
    uint64_t Generation = 0;
};

} // namespace

struct TAudioChannel::TShared {
    std::string Subject;
    TAudioOutputFactory Output;
    std::mutex Mutex;
    std::condition_variable Wake;     // a command came
    std::condition_variable Finished; // the worker ended
    std::deque<TCommand> Commands;
    bool Done = false;
    uint64_t Generation = 0; // of the sound asked for last
    bool Playing = false;
    std::atomic<bool> Muted{false};
};

namespace {

// The worker's side: what it plays and where to.
class TWorker {
public:
    explicit TWorker(std::shared_ptr<TAudioChannel::TShared> shared) : m_shared(std::move(shared)) {}
    void Run();

private:
    void Handle(const TCommand& command);
    void Start(const TCommand& command);
    void Preload(const QString& fileName);
    void PlayPiece();
    bool EnsureOutput(const TSoundFormat& format);
    void Drop();
    void End();

    std::shared_ptr<TAudioChannel::TShared> m_shared;
    std::unique_ptr<IAudioOutput> m_output;
    TSoundFormat m_outputFormat;
    bool m_noOutput = false; // none could be opened: this stream stays silent
    std::shared_ptr<const TSoundClip> m_preloaded;
    // The sound playing: from its file (m_reader) or from memory (m_clip at m_position).
    bool m_active = false;
    std::unique_ptr<TSoundReader> m_reader;
    std::shared_ptr<const TSoundClip> m_clip;
    int64_t m_position = 0;
    TSoundFormat m_format;
    bool m_loop = false;
    uint64_t m_generation = 0;
    int64_t m_passFrames = 0; // heard since the sound (re)started: an empty loop ends
    std::vector<int16_t> m_piece;
};

void TWorker::Run() {
    for (;;) {
        std::optional<TCommand> command;
        {
            std::unique_lock lock(m_shared->Mutex);
            if (!m_active)
                m_shared->Wake.wait(lock, [this] { return !m_shared->Commands.empty(); });
            if (!m_shared->Commands.empty()) {
                command = std::move(m_shared->Commands.front());
                m_shared->Commands.pop_front();
            }
        }
        if (!command) {
            PlayPiece();
        } else if (command->Kind == TCommand::TKind::ckQuit) {
            break;
        } else {
            Handle(*command);
        }
    }
    m_reader.reset();
    m_output.reset();
    std::lock_guard lock(m_shared->Mutex);
    m_shared->Done = true;
    m_shared->Finished.notify_all();
}

void TWorker::Handle(const TCommand& command) {
    switch (command.Kind) {
    case TCommand::TKind::ckPlay:
        Drop();
        Start(command);
        break;
    case TCommand::TKind::ckStop:
        Drop();
        break;
    case TCommand::TKind::ckPreload:
        Preload(command.FileName);
        break;
    case TCommand::TKind::ckQuit:
        break;
    }
}

void TWorker::Start(const TCommand& command) {
    m_generation = command.Generation;
    m_loop = command.Loop;
    m_position = 0;
    m_passFrames = 0;
    // The preloaded sound only while the name still leads to the file it was decoded from.
    if (m_preloaded && m_preloaded->FileName == command.FileName &&
        IdentityOf(command.FileName) == m_preloaded->Identity) {
        m_clip = m_preloaded;
        m_format = m_clip->Format;
    } else {
        QString why;
        m_reader = TSoundReader::Open(command.FileName, &why);
        if (!m_reader) {
            ReportUnplayable(m_shared->Subject.c_str(), command.FileName, why);
            End();
            return;
        }
        m_format = m_reader->Format();
    }
    m_active = true;
    if (!EnsureOutput(m_format))
        End();
}

void TWorker::Preload(const QString& fileName) {
    QString why;
    m_preloaded = DecodeSoundFile(fileName, kMaxPreloadSeconds, &why);
    // The output is made ready for it too, unless that would cut a sound short.
    if (m_preloaded && !m_active)
        EnsureOutput(m_preloaded->Format);
}

bool TWorker::EnsureOutput(const TSoundFormat& format) {
    if (m_output && m_outputFormat == format)
        return true;
    m_output.reset();
    if (m_noOutput)
        return false;
    QString why;
    m_output = m_shared->Output(format, m_shared->Subject.c_str(), &why);
    if (!m_output) {
        m_noOutput = true;
        ReportSilence(m_shared->Subject.c_str(), why);
        return false;
    }
    m_outputFormat = format;
    return true;
}

void TWorker::PlayPiece() {
    // 10 ms a piece: a command waits at most that long, plus what a write blocks.
    const int64_t frames = std::max(1, m_format.Rate / 100);
    m_piece.resize(std::size_t(frames * m_format.Channels));
    int64_t got = 0;
    if (m_reader) {
        got = m_reader->Read(m_piece.data(), frames);
    } else {
        got = std::min(frames, m_clip->Frames() - m_position);
        std::copy_n(m_clip->Samples.begin() + std::ptrdiff_t(m_position * m_format.Channels),
                    got * m_format.Channels, m_piece.begin());
        m_position += got;
    }
    if (got == 0) {
        // A loop starts again unless its last pass played nothing (an empty or broken file).
        if (m_loop && m_passFrames > 0 && (m_reader ? m_reader->Rewind() : true)) {
            m_position = 0;
            m_passFrames = 0;
            return;
        }
        m_output->Drain();
        End();
        return;
    }
    m_passFrames += got;
    if (m_shared->Muted.load())
        std::fill_n(m_piece.begin(), got * m_format.Channels, int16_t(0));
    if (!m_output->Write(m_piece.data(), got)) {
        // The server went away: once more on a fresh output (it may be back, or ALSA).
        m_output.reset();
        if (!EnsureOutput(m_format) || !m_output->Write(m_piece.data(), got))
            End();
    }
}

// Ends the sound playing at once, dropping what the output still holds of it.
void TWorker::Drop() {
    if (m_active && m_output)
        m_output->Discard();
    m_active = false;
    m_reader.reset();
    m_clip.reset();
}

// The sound is over: heard to its end, or it could not play.
void TWorker::End() {
    m_active = false;
    m_reader.reset();
    m_clip.reset();
    std::lock_guard lock(m_shared->Mutex);
    if (m_shared->Generation == m_generation)
        m_shared->Playing = false;
}

void Post(TAudioChannel::TShared& shared, TCommand command) {
    shared.Commands.push_back(std::move(command));
    shared.Wake.notify_one();
}

} // namespace

TAudioChannel::TAudioChannel(const char* subject, TAudioOutputFactory output)
    : m_shared(std::make_shared<TShared>()) {
    m_shared->Subject = subject;
    m_shared->Output = std::move(output);
    std::thread([shared = m_shared] { TWorker(shared).Run(); }).detach();
}

TAudioChannel::~TAudioChannel() {
    std::unique_lock lock(m_shared->Mutex);
    Post(*m_shared, {TCommand::TKind::ckQuit, {}, false, 0});
    // The worker holds its own share: one stuck in the system is left to the process's end.
    m_shared->Finished.wait_for(lock, kStopWait, [this] { return m_shared->Done; });
}

void TAudioChannel::Play(const QString& fileName, bool loop) {
    std::lock_guard lock(m_shared->Mutex);
    m_shared->Playing = true;
    Post(*m_shared, {TCommand::TKind::ckPlay, fileName, loop, ++m_shared->Generation});
}

void TAudioChannel::Stop() {
    std::lock_guard lock(m_shared->Mutex);
    m_shared->Playing = false;
    Post(*m_shared, {TCommand::TKind::ckStop, {}, false, ++m_shared->Generation});
}

void TAudioChannel::Preload(const QString& fileName) {
    std::lock_guard lock(m_shared->Mutex);
    Post(*m_shared, {TCommand::TKind::ckPreload, fileName, false, 0});
}

void TAudioChannel::SetMuted(bool muted) {
    m_shared->Muted = muted;
}

bool TAudioChannel::Muted() const {
    return m_shared->Muted;
}

bool TAudioChannel::IsPlaying() const {
    std::lock_guard lock(m_shared->Mutex);
    return m_shared->Playing;
}

} // namespace folivo::resources
