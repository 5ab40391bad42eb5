/*
 * Lets exporter plug-ins turn an album into web pages. The adapter half answers their questions
 * about the album: it paints pages, describes albums, pages and items as plain structures, and
 * drives the progress window or a sink set in its place. The loader half opens the plug-in files
 * of a folder, asks each for its class, checks the interface version and keeps the exporters that
 * could be made. An export then runs from the exporter back into the adapter, which reads the
 * album manager at each call.
 */
#include "export/html_exporter.h"

#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/path_macro.h"
#include "album/property_text.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "export/page_renderer.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_object.h"
#include "pages/link_target.h"
#include "resources/shared_library.h"
#include "shell/progress_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace folivo::exporting {

namespace {

// Larger pages than this are refused rather than allocated.
constexpr int kMaxRenderSide = 16384;

// An item that passes none of the three casts counts as a picture, so a new item class is exported
// as Picture until it gets a test of its own here.
THtmlItemKind KindOf(const album::TRdItem& item) {
    if (dynamic_cast<const album::TTextRdItem*>(&item) != nullptr) {
        return THtmlItemKind::Note;
    }
    if (dynamic_cast<const album::TShapeRdItem*>(&item) != nullptr) {
        return THtmlItemKind::Shape;
    }
    if (dynamic_cast<const album::TMediaRdItem*>(&item) != nullptr) {
        return THtmlItemKind::Media;
    }
    return THtmlItemKind::Picture;
}

// Windows RGB (red in the low byte) as a Qt colour.
QRgb FromWindowsColor(int color) {
    // For example 0xFF8000 has 0x00, 0x80 and 0xFF from the low byte up and becomes red 0, green
    // 128, blue 255. Bits above the third byte are dropped.
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// A link that is neither a page nor an address leaves the link fields of info at their initial
// values.
void SetLink(THtmlItemInfo& info, const QString& link) {
    const album::TLink parsed = album::ParseLink(link);
    if (parsed.Kind == album::TLinkKind::lkPage) {
        info.LinkKind = THtmlLinkKind::Page;
        // "<$P>3" gives 3. The number is not compared with the page count here, so an exporter has
        // to expect a page the album does not have.
        info.LinkPage = album::StrToInt(parsed.Value.trimmed());
    } else if (parsed.Kind == album::TLinkKind::lkUrl) {
        info.LinkKind = THtmlLinkKind::Address;
        info.LinkAddress = parsed.Value;
        // The address is handed over whatever the answer is; the exporter has to look at this flag
        // before it writes the link.
        info.AddressIsWebSafe = pages::IsSafeLinkAddress(parsed.Value);
    }
}

// The box is in the item's own album units, not in pixels of a rendered page. Text and font are
// filled in for text items alone.
THtmlItemInfo ItemInfo(const album::TRdItem& item) {
    THtmlItemInfo info;
    info.Kind = KindOf(item);
    info.Box = QRect(item.Left, item.Top, item.Width, item.Height);
    SetLink(info, item.Link);
    if (const auto* note = dynamic_cast<const album::TTextRdItem*>(&item)) {
        info.Text = note->Text();
        info.Font.Family = note->Font.Name;
        info.Font.PointSize = note->Font.Size;
        info.Font.Color = FromWindowsColor(note->Font.Color);
        info.Font.Bold = note->Font.Bold;
        info.Font.Italic = note->Font.Italic;
        info.Font.Underline = note->Font.Underline;
        info.Font.StrikeOut = note->Font.StrikeOut;
    }
    return info;
}

} // namespace

// ---- THtmlExporterAdapter -----------------------------------------------------------------

THtmlExporterAdapter::THtmlExporterAdapter(album::TAlbumManager& manager)
    : m_manager(manager),
      m_xlm(std::make_unique<lang::TxlmObject>(this, QStringLiteral("THtmlExporterAdapter"))) {}

// The progress window's callback holds a plain pointer to this object. If HideProgress was not
// called, it must be taken back here, or a later press of Cancel would write into freed memory.
THtmlExporterAdapter::~THtmlExporterAdapter() {
    if (m_offersCancel) {
        shell::SetProgressCancel({}); // an exporter that left the window up: no call back here
    }
}

// Each interface is a separate base with its own address inside the object. The cast to the
// requested base before the conversion to void* is what lets the caller cast the result back to
// that interface; returning plain this would give a wrong pointer. The adapter keeps ownership of
// what it returns.
void* THtmlExporterAdapter::QueryInterface(const char* interfaceId) {
    if (interfaceId == nullptr) {
        return nullptr;
    }
    if (qstrcmp(interfaceId, kHtmlExportHost2Id) == 0) {
        return static_cast<IHtmlExportHost2*>(this);
    }
    if (qstrcmp(interfaceId, kHtmlExportHost3Id) == 0) {
        return static_cast<IHtmlExportHost3*>(this);
    }
    return nullptr;
}

int THtmlExporterAdapter::GetPageCount() {
    return m_manager.PageCount();
}

// With four pages 0 to 3 pass, while -1 and 4 throw.
void THtmlExporterAdapter::CheckIndex(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= m_manager.PageCount()) {
        throw HtmlExportException(m_xlm->GetMessage(
            XLM_MSG("THtmlExporterAdapter", "PageIndexOutOfBound", "Page index out of bound!")));
    }
}

// The size is checked before the index, so a call wrong in both reports the size. At the limit a
// 24-bit picture takes 16384 x 16384 x 3 bytes, or 768 MiB. When anything throws, bitmap keeps its
// former content.
void THtmlExporterAdapter::RenderPage(int pageIndex, int width, int height, QImage& bitmap) {
    if (width < 1 || height < 1 || width > kMaxRenderSide || height > kMaxRenderSide) {
        throw HtmlExportException(
            m_xlm->FormatMessage(XLM_MSG("THtmlExporterAdapter", "PageSizeOutOfRange",
                                         "A page can be rendered at 1 to %s pixels a side!"),
                                 {QString::number(kMaxRenderSide)}));
    }
    // The renderer's own message has another key; this host's is the one its section holds.
    CheckIndex(pageIndex);
    // Shows the current pages again afterwards.
    bitmap = RenderAlbumPage(m_manager, pageIndex, QSize(width, height), m_xlm.get());
}

// The cancel flag is reset with a sink too, so each export starts uncancelled.
void THtmlExporterAdapter::ShowProgress(QWidget* owner) {
    m_cancelRequested = false;
    if (!m_progressSink) {
        // Without an owner, over the window the user works in: the export dialog.
        shell::ShowProgress(owner != nullptr ? owner : QApplication::activeModalWidget());
        shell::SetProgressCancel([this] { m_cancelRequested = true; });
        m_offersCancel = true;
    }
}

// The cancel flag is left as it is: an exporter may still ask for it after the window has closed.
void THtmlExporterAdapter::HideProgress() {
    if (!m_progressSink) {
        shell::HideProgress();
        m_offersCancel = false;
    }
}

void THtmlExporterAdapter::UpdateProgress(const QString& text, int percent) {
    percent = std::clamp(percent, 0, 100);
    if (m_progressSink) {
        m_progressSink(text, percent);
        return;
    }
    shell::SetProgress(text, percent);
    // The export runs on the user-interface thread, so a press of Cancel needs event processing to
    // get through. An exporter that seldom reports progress reacts late to it.
    QCoreApplication::processEvents();
}

THtmlAlbumInfo THtmlExporterAdapter::GetAlbumInfo() {
    const album::TCustomAlbumProperties& properties = m_manager.Properties();
    THtmlAlbumInfo info;
    info.Name = properties.Name;
    info.Author = properties.Author;
    info.FlipSoundFile = properties.FlipSound;
    info.BgndMusicFile = properties.BgndMusic;
    info.Protected = properties.IsProtected();
    return info;
}

THtmlPageInfo THtmlExporterAdapter::GetPageInfo(int pageIndex) {
    CheckIndex(pageIndex);
    const album::TRdPage* page = m_manager.Pages(pageIndex);
    THtmlPageInfo info;
    // The cast relies on both enumerations numbering their kinds alike up to RightPage; a higher
    // album kind is reported as RightPage.
    info.Kind = static_cast<THtmlPageKind>(
        std::min(static_cast<int>(page->Kind), static_cast<int>(THtmlPageKind::RightPage)));
    info.Name = page->Name;
    info.BackgroundFile = page->Background;
    info.Items.reserve(page->ItemCount());
    for (int i = 0; i < page->ItemCount(); ++i) {
        info.Items.push_back(ItemInfo(*page->Items(i)));
    }
    return info;
}

// ---- THtmlExporter -------------------------------------------------------------------------

THtmlExporter::THtmlExporter(album::TAlbumManager& manager, const QString& folder)
    : m_host(std::make_unique<THtmlExporterAdapter>(manager)) {
    LoadPlugins(folder.isEmpty() ? DefaultFolder() : folder);
}

// The adapter goes first, so an exporter must not use a host pointer it kept in its own
// destructor. The exporters' code lies in the libraries, which is why the handles go last; the
// loop fixes their order, which the vector's own destruction does not promise.
THtmlExporter::~THtmlExporter() {
    m_host.reset();
    m_exporters.clear(); // in load order
    for (auto& library : m_libraries) {
        library.reset();
    }
}

QString THtmlExporter::DefaultFolder() {
    return album::AppHome() + QStringLiteral("htmlxpts/");
}

void THtmlExporter::LoadPlugins(const QString& folder) {
    const QDir dir(folder);
    // A missing folder lists nothing; the order is by name, as the system's search lists it.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.flt")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        std::unique_ptr<resources::TSharedLibrary> library =
            resources::TSharedLibrary::Open(file.absoluteFilePath());
        if (!library) {
            continue;
        }
        // Nothing can check the signature behind the exported name; a plug-in has to declare it
        // exactly as TGetFilterClass.
        const auto getClass =
            reinterpret_cast<TGetFilterClass>(library->Symbol(kGetFilterClassExport));
        // Stored before any plug-in code runs, so the handle outlives whatever that code creates,
        // even when it throws.
        m_libraries.push_back(std::move(library)); // kept even when nothing comes of it
        if (getClass == nullptr) {
            continue;
        }
        try {
            const THtmlExportFilterClass* filterClass = getClass();
            // The version is the first member in every version: nothing else of a library
            // built for another interface is touched.
            if (filterClass == nullptr ||
                filterClass->InterfaceVersion != kHtmlExportInterfaceVersion ||
                filterClass->Create == nullptr) {
                continue;
            }
            // The exporter is owned from here on and released with delete, so Create has to return
            // an object made with new.
            std::unique_ptr<THtmlExportFilter> exporter(filterClass->Create());
            if (exporter) {
                m_exporters.push_back(std::move(exporter));
            }
        } catch (const std::exception&) {
            // an exporter that cannot be made is left out like one that does not load
        }
    }
}

// Every exporter is asked for its name at each call. If two share a name, the one loaded first is
// found. The result stays owned by this object.
THtmlExportFilter* THtmlExporter::FindByName(const QString& name) const {
    for (const auto& exporter : m_exporters) {
        if (FilterName(*exporter) == name) {
            return exporter.get();
        }
    }
    return nullptr;
}

// An exporter that does not touch the argument yields an empty name.
QString FilterName(THtmlExportFilter& exporter) {
    QString name;
    exporter.GetName(name);
    return name;
}

QString FilterDescription(THtmlExportFilter& exporter) {
    QString description;
    exporter.GetDescription(description);
    return description;
}

} // namespace folivo::exporting
