// A stand-in web exporter for the host's tests, built once per name (HTML_TEST_NAME). Its
// options window is a label; Export renders the first page at 20 x 30 and records on the
// window's properties what it saw, so a test can read it back; the window is made with the
// environment it was given before (properties "languageFile", "settingsFile",
// "settingsSection"; "environmentLate" when it came after the window).
#include "export/html_export_api.h"

#include <QLabel>
#include <QPointer>

namespace {

class TTestFilter : public folivo::exporting::THtmlExportFilter {
public:
    ~TTestFilter() override { delete m_form; }
    void GetName(QString& name) override { name = QStringLiteral(HTML_TEST_NAME); }
    void GetDescription(QString& description) override {
        description = QStringLiteral(HTML_TEST_NAME " test exporter");
    }
    QWidget* GetOptionsForm() override {
        if (m_form == nullptr) {
            m_form = new QLabel(QStringLiteral(HTML_TEST_NAME " options"));
            m_form->setObjectName(QStringLiteral(HTML_TEST_NAME "Options"));
            m_form->setProperty("languageFile", m_environment.LanguageFile);
            m_form->setProperty("settingsFile", m_environment.SettingsFile);
            m_form->setProperty("settingsSection", m_environment.SettingsSection);
        }
        return m_form;
    }
    void SetEnvironment(const folivo::exporting::THtmlExportEnvironment& environment) override {
        m_environment = environment;
        if (m_form != nullptr) {
            m_form->setProperty("environmentLate", true);
        }
    }
    void HideOptionsForm() override {
        if (m_form != nullptr) {
            m_form->setProperty("hiddenCount", m_form->property("hiddenCount").toInt() + 1);
        }
    }
    void Export(folivo::exporting::IHtmlExportHost* host) override {
        QImage page;
        host->RenderPage(0, 20, 30, page);
        auto* host2 = static_cast<folivo::exporting::IHtmlExportHost2*>(
            host->QueryInterface(folivo::exporting::kHtmlExportHost2Id));
        GetOptionsForm()->setProperty("pageCount", host->GetPageCount());
        GetOptionsForm()->setProperty("renderedSize", page.size());
        GetOptionsForm()->setProperty("hasHost2", host2 != nullptr);
    }

private:
    QPointer<QLabel> m_form;
    folivo::exporting::THtmlExportEnvironment m_environment;
};

folivo::exporting::THtmlExportFilter* Create() {
    return new TTestFilter;
}

#ifdef HTML_TEST_OLD_VERSION
const folivo::exporting::THtmlExportFilterClass kClass{
    folivo::exporting::kHtmlExportInterfaceVersion + 1, &Create};
#else
const folivo::exporting::THtmlExportFilterClass kClass{
    folivo::exporting::kHtmlExportInterfaceVersion, &Create};
#endif

} // namespace

extern "C" Q_DECL_EXPORT const folivo::exporting::THtmlExportFilterClass* GetFilterClass() {
    return &kClass;
}
