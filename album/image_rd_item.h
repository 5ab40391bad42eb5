// A picture item, optionally cut out through a mask.
#pragma once

#include "album/rd_item.h"

namespace folivo::album {

class TImageRdItem : public TRdItem {
public:
    explicit TImageRdItem(TRdPage* page);

    QString ClassName() const override { return QStringLiteral("TImageRdItem"); }
    bool Edit() override;
    // 1 "View Image...", 2 "Pixmend...", 3 "Create exif information note". Without dialogs
    // attached they raise "Do not support this function!".
    bool GetExtendFunction1(QString& caption) const override;
    void ExecuteExtendFunction1() override;
    bool GetExtendFunction2(QString& caption) const override;
    void ExecuteExtendFunction2() override;
    bool GetExtendFunction3(QString& caption) const override;
    void ExecuteExtendFunction3() override;
    // Base, then "FILENAME" (a path) and "MASK".
    TItemProperties Properties() const override;

    const QString& FileName() const { return m_fileName; }
    // Stores the name, then fires OnChange and OnRefresh.
    void SetFileName(const QString& fileName);
    // Stores the name without events (loading).
    void SetFileNameDirect(const QString& fileName) { m_fileName = fileName; }

    QString Mask; // a mask name of the mask source; empty: no mask

private:
    [[noreturn]] void RaiseNotSupported() const;

    QString m_fileName;
};

// The EXIF note made by extend function 3 is silver.
inline constexpr int kExifNoteColor = 12632256;

} // namespace folivo::album
