// The web export's host side: THtmlExporter loads the exporter plug-ins ("*.flt" in the
// folder "htmlxpts" beside the program) for one "Export Html..." command and owns them;
// THtmlExporterAdapter is the host they read the album through (html_export_api.h). The
// dialog that lists the exporters is the editor's (TfrmHtmlExport); folivo-cli drives the
// same objects without one.
//
// Ownership: THtmlExporter owns the adapter, the exporter objects and the library handles;
// it frees the adapter first, then the exporters, then the handles, in load order. The
// libraries themselves stay mapped until the process ends (TSharedLibrary): Qt may still
// hold text or code of a plug-in's options window after it is gone, and unmapping it under
// Qt's feet would crash the editor later. The album manager is never owned.
//
// Threading: user-interface thread only.
#pragma once

#include "export/html_export_api.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::lang {
class TxlmObject;
}

namespace folivo::resources {
class TSharedLibrary;
}

namespace folivo::exporting {

class THtmlExporterAdapter : public IHtmlExportHost,
                             public IHtmlExportHost2,
                             public IHtmlExportHost3 {
public:
    explicit THtmlExporterAdapter(album::TAlbumManager& manager);
    ~THtmlExporterAdapter();
    THtmlExporterAdapter(const THtmlExporterAdapter&) = delete;
    THtmlExporterAdapter& operator=(const THtmlExporterAdapter&) = delete;

    // IHtmlExportHost
    void* QueryInterface(const char* interfaceId) override;
    int GetPageCount() override;
    void RenderPage(int pageIndex, int width, int height, QImage& bitmap) override;
    void ShowProgress(QWidget* owner) override;
    void HideProgress() override;
    void UpdateProgress(const QString& text, int percent) override;

    // IHtmlExportHost2
    THtmlAlbumInfo GetAlbumInfo() override;
    THtmlPageInfo GetPageInfo(int pageIndex) override;

    // IHtmlExportHost3: true once "Cancel" of the progress window was pressed since the last
    // ShowProgress; always false without a window (SetProgressSink).
    bool CancelRequested() override { return m_cancelRequested; }

    // Without a window (folivo-cli): progress goes here instead of the progress window.
    void SetProgressSink(std::function<void(const QString& text, int percent)> sink) {
        m_progressSink = std::move(sink);
    }

private:
    void CheckIndex(int pageIndex) const;

    album::TAlbumManager& m_manager;
    std::function<void(const QString&, int)> m_progressSink;
    std::unique_ptr<lang::TxlmObject> m_xlm;
    bool m_cancelRequested = false;
    bool m_offersCancel = false; // the progress window's Cancel calls back into this object
};

class THtmlExporter {
public:
    // Loads the plug-ins of folder (ends with or without "/"); the program folder's
    // "htmlxpts" when empty. Files that do not load, have no "GetFilterClass", give no class,
    // were built for another interface version or fail to construct are skipped silently.
    explicit THtmlExporter(album::TAlbumManager& manager, const QString& folder = QString());
    ~THtmlExporter();
    THtmlExporter(const THtmlExporter&) = delete;
    THtmlExporter& operator=(const THtmlExporter&) = delete;

    // The exporters in load order (files by name).
    int Count() const { return static_cast<int>(m_exporters.size()); }
    THtmlExportFilter* Exporter(int index) const { return m_exporters.at(index).get(); }
    // The exporter of that name (GetName, compared exactly), or nullptr.
    THtmlExportFilter* FindByName(const QString& name) const;
    THtmlExporterAdapter& Host() { return *m_host; }

    // The program folder's plug-in folder, with a trailing "/".
    static QString DefaultFolder();

private:
    void LoadPlugins(const QString& folder);

    std::vector<std::unique_ptr<resources::TSharedLibrary>> m_libraries;
    std::vector<std::unique_ptr<THtmlExportFilter>> m_exporters;
    std::unique_ptr<THtmlExporterAdapter> m_host;
};

// An exporter's name and description as one call each.
QString FilterName(THtmlExportFilter& exporter);
QString FilterDescription(THtmlExportFilter& exporter);

} // namespace folivo::exporting
