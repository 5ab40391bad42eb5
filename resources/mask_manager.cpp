/*
 * Cuts a picture to shape: a mask name is looked up in lists filled once at construction, its file
 * is loaded, and the blend overwrites the image. TMaskLoader reaches the lookup only through the
 * process-wide pointer, so SetMaskSource has to run before the first Apply. A failed lookup or
 * load throws before either picture is touched.
 */
#include "resources/mask_manager.h"

#include "lang/xlm_system.h"
#include "resources/image_loader.h"
#include "resources/ini_file.h"
#include "resources/smooth_scale.h"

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

TFileMaskManager::TFileMaskManager(const QString& programDir, const QString& userDir) {
    const QString installed = QDir(programDir).filePath(QStringLiteral("masks"));
    for (const QString& dir : {installed, userDir}) {
        // An empty path would make QDir mean the working directory, and a config.ini lying there
        // would be read.
        if (dir.isEmpty())
            continue;
        const TIniFile ini(QDir(dir).filePath(QStringLiteral("config.ini")));
        for (const QString& name : ini.Keys(QStringLiteral("Masks"))) {
            m_names << name;
            m_files << QDir(dir).filePath(ini.Value(QStringLiteral("Masks"), name));
        }
    }
}

QString TFileMaskManager::GetMaskFile(const QString& maskName) {
    // The first match wins and installed entries come first, so "oval" in the user's list stays
    // listed but yields the installed file.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(maskName, Qt::CaseInsensitive) == 0)
            return m_files[i];
    throw MaskException(lang::XlmFormat(
        XLM_MSG("TFileMaskManager", "MaskNotExists", "Mask %s not exists!"), {maskName}));
}

void TFileMaskManager::LoadMask(const QString& maskName, QImage& bitmap) {
    TImageLoader().LoadFromFile(GetMaskFile(maskName), bitmap);
}

void TFileMaskManager::GetMaskList(QStringList& names) {
    names = m_names;
}

void ApplyMaskBits(QImage& image, QImage& background, const QImage& mask) {
    const int w = image.width(), h = image.height();
    // With a null mask the image keeps its own format; otherwise it leaves as RGB888.
    if (w <= 0 || h <= 0 || mask.isNull())
        return;
    image = image.convertToFormat(QImage::Format_RGB888);
    background = background.convertToFormat(QImage::Format_RGB888);
    if (background.size() != image.size())
        background = background.scaled(w, h);
    // Scaled smoothly, a mask's edge becomes grey coverage, which the blend below turns
    // into an anti-aliased edge at every size; a mask of the picture's size is used as it is.
    QImage m = mask.convertToFormat(QImage::Format_RGB888);
    if (m.size() != image.size())
        m = SmoothScale(m, image.size());
    for (int y = 0; y < h; ++y) {
        uchar* dst = image.scanLine(y);
        const uchar* bg = background.constScanLine(y);
        const uchar* mk = m.constScanLine(y);
        // Stops at 3 * w because scan lines are padded to four bytes.
        for (int i = 0; i < 3 * w; ++i) {
            // I x m + G x (1 - m): exactly (M AND I) OR (NOT M AND G) where m is 0 or 255.
            const int k = mk[i];
            // Adding 127 rounds to nearest: image 200, background 10, mask 240 give 48277 / 255 =
            // 189, where plain division gives 188.
            dst[i] = static_cast<uchar>((dst[i] * k + bg[i] * (255 - k) + 127) / 255);
        }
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
