// Dialogs for programs without windows (the command-line tools): every edit is declined and
// the album's open password, when one was given, is the only answer.
#pragma once

#include "album/album_collaborators.h"

#include <optional>

namespace folivo::album {

class TAnsweringDialogs : public IAlbumDialogs {
public:
    explicit TAnsweringDialogs(std::optional<QString> password) : m_password(std::move(password)) {}
    bool EditAlbumProperties(TCustomAlbumProperties&) override { return false; }
    bool EditPageProperties(TPageInfo&) override { return false; }
    bool EditImageProperties(TImagePropertiesInfo&) override { return false; }
    bool EditTextProperties(TTextPropertiesInfo&) override { return false; }
    bool EditShapeProperties(TShapePropertiesInfo&) override { return false; }
    bool EditMediaProperties(TMediaPropertiesInfo&) override { return false; }
    std::optional<int> AskPageNumber(int, int) override { return std::nullopt; }
    std::optional<QString> AskAlbumPassword() override { return m_password; }
    void ViewImage(const QString&) override {}
    std::optional<QString> RetouchImage(const QString&) override { return std::nullopt; }
    QString ExifInformation(const QString&) override { return {}; }

private:
    std::optional<QString> m_password;
};

} // namespace folivo::album
