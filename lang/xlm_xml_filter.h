// TxlmXmlFilter: the language filter that reads language files, XML documents with the root
// "XLMPack" (see xlm_document.h for the reading rules):
//
//   <XLMPack>
//     <General><Language _="Deutsch"/><FontName _="..."/><FontSize _="9"/></General>
//     <TfrmMain>                                   a section: the owner's class name
//       <self Caption="..."/>                      the window itself
//       <Act_NewAlbum Caption="..." Hint="..."/>   a component and its properties
//       <cbo1 Items.0="..." Items.1="..."/>          list lines (the properties Items[0], ...)
//       <HelpErr _="..."/>                         a message
//     </TfrmMain>
//   </XLMPack>
//
// Names match without regard to case; the first match in document order counts; only the
// direct children of the root and of a section are searched. ("Charset" is read and ignored:
// texts are Unicode.)
#pragma once

#include "lang/xlm_base_filter.h"
#include "lang/xlm_document.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace folivo::lang {

class TxlmXmlFilter : public TxlmBaseFilter {
    Q_OBJECT
public:
    explicit TxlmXmlFilter(QObject* owner, TxlmSystem& system = TxlmSystem::Instance());
    ~TxlmXmlFilter() override;

    // Where the files' bytes come from; empty: from disk. A reader that has no such file
    // returns nothing (the player reads its languages from the album this way).
    std::function<std::optional<QByteArray>(const QString& file)> ReadFile;

    bool HasDocument() const { return m_document.has_value(); }

    QString TranslateProperty(const QString& section, const QString& component,
                              const QString& property, const QString& def) override;
    QString GetMessage(const QString& section, const QString& identifier,
                       const QString& def) override;

protected:
    bool IsLanguageFile(const QString& file) override;
    QString GetLanguageName(const QString& file) override;
    bool LoadFile(const QString& file) override;
    void UnloadFile() override;
    bool FileExists(const QString& file) override;

private:
    std::optional<TxlmDocument> Parse(const QString& file);
    const TxlmElement* Entry(const QString& section, const QString& name) const;

    std::optional<TxlmDocument> m_document;
};

} // namespace folivo::lang
