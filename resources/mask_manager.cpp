#include "resources/mask_manager.h"

#include "lang/xlm_system.h"
#include "resources/image_loader.h"
#include "resources/ini_file.h"

#include <QDir>

namespace folivo::resources {

namespace {
TCustomMaskManager* g_maskSource = nullptr;
} // namespace

TCustomMaskManager* MaskSource() {
    return g_maskSource;
}

void SetMaskSource(TCustomMaskManager* source) {
    g_maskSource = source;
}

TFileMaskManager::TFileMaskManager(const QString& programDir) : m_dir(programDir) {
    const TIniFile ini(QDir(programDir).filePath(QStringLiteral("masks/config.ini")));
    m_names = ini.Keys(QStringLiteral("Masks"));
    for (const QString& name : m_names)
        m_files << ini.Value(QStringLiteral("Masks"), name);
}

QString TFileMaskManager::GetMaskFile(const QString& maskName) {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(maskName, Qt::CaseInsensitive) == 0)
            return QDir(m_dir).filePath(QStringLiteral("masks/") + m_files[i]);
    throw MaskException(lang::XlmFormat(QStringLiteral("TFileMaskManager"),
                                        QStringLiteral("MaskNotExists"),
                                        QStringLiteral("Mask %s not exists!"), {maskName}));
}

void TFileMaskManager::LoadMask(const QString& maskName, QImage& bitmap) {
    TImageLoader().LoadFromFile(GetMaskFile(maskName), bitmap);
}

void TFileMaskManager::GetMaskList(QStringList& names) {
    names = m_names;
}

void ApplyMaskBits(QImage& image, QImage& background, const QImage& mask) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || mask.isNull())
        return;
    image = image.convertToFormat(QImage::Format_RGB888);
    background = background.convertToFormat(QImage::Format_RGB888);
    if (background.size() != image.size())
        background = background.scaled(w, h);
    // Masks are stencils, not photos: keep their edges hard so the bit mix stays clean.
    const QImage m = mask.convertToFormat(QImage::Format_RGB888)
                         .scaled(w + 1, h + 1, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < h; ++y) {
        uchar* dst = image.scanLine(y);
        const uchar* bg = background.constScanLine(y);
        const uchar* mk = m.constScanLine(y);
        for (int i = 0; i < 3 * w; ++i)
            dst[i] = static_cast<uchar>((mk[i] & dst[i]) | (~mk[i] & bg[i]));
    }
}

void TMaskLoader::Apply(QImage& image, QImage& background, const QString& maskName) {
    TCustomMaskManager* source = MaskSource();
    if (!source)
        throw MaskException(QStringLiteral("Mask source not initialized yet!"));
    QImage mask;
    source->LoadMask(maskName, mask);
    ApplyMaskBits(image, background, mask);
}

} // namespace folivo::resources
