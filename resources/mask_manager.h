// Masks: black-and-white stencils that give image items a shape. White shows the picture,
// black shows the page beneath; grey mixes the two bit by bit.
//
// The editor's source lists the masks of masks/config.ini in the program folder; the
// player's source reads the masks an exported album carries. TMaskLoader applies a mask
// through the process's mask source. User-interface thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace folivo::resources {

class TCustomMaskManager {
public:
    virtual ~TCustomMaskManager() = default;
    // Loads the mask picture; raises (ImageException or MaskException) on failure.
    virtual void LoadMask(const QString& maskName, QImage& bitmap) = 0;
    virtual QString GetMaskFile(const QString& maskName) = 0;
    virtual void GetMaskList(QStringList& names) = 0;
};

// Raised for unknown masks and unsupported mask-source calls.
class MaskException : public std::runtime_error {
public:
    explicit MaskException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The process's mask source, set by the program's loader (not owned); nullptr when none.
TCustomMaskManager* MaskSource();
void SetMaskSource(TCustomMaskManager* source);

// The editor's mask source: the entries of section "Masks" of <programDir>/masks/config.ini,
// in file order. A missing list file gives no masks.
class TFileMaskManager : public TCustomMaskManager {
public:
    // The masks of <programDir>/masks/config.ini, then those of <userDir>/config.ini (the
    // user's own, UserDataFolder("masks"); none when empty or missing). A name both list
    // is the installed mask.
    explicit TFileMaskManager(const QString& programDir, const QString& userDir = {});

    void LoadMask(const QString& maskName, QImage& bitmap) override;
    // <programDir>/masks/<file> (or <userDir>/<file>); an unknown name raises
    // "Mask %s not exists!".
    QString GetMaskFile(const QString& maskName) override;
    void GetMaskList(QStringList& names) override;

private:
    QStringList m_names;
    QStringList m_files; // m_files[i], the picture's full path, belongs to m_names[i]
};

// Per byte, with m the mask's byte: image x m + background x (1 - m), so white shows the
// picture, black the background, and grey mask pixels (a mask's edges once it is scaled)
// blend the two; for pure black and white this is exactly (mask AND image) OR (NOT mask AND
// background). A mask of another size than the image is scaled to it smoothly. image and
// background must have the same size; both are changed (image holds the result, 24-bit;
// background is scratch).
void ApplyMaskBits(QImage& image, QImage& background, const QImage& mask);

class TMaskLoader {
public:
    // Loads maskName through the process's mask source and applies it; failures pass on.
    void Apply(QImage& image, QImage& background, const QString& maskName);
};

} // namespace folivo::resources
