// flipbook.flt: the shipped web exporter. Its one export hands the editor the exporter's
// class; every other symbol of the library is hidden (flipbook.map).
#include "export/html_export_api.h"
#include "plugins/flipbook/flipbook_filter.h"

namespace {

folivo::exporting::THtmlExportFilter* CreateFilter() {
    return new folivo::flipbook::TFlipbookFilter;
}

const folivo::exporting::THtmlExportFilterClass kFilterClass{
    folivo::exporting::kHtmlExportInterfaceVersion, &CreateFilter};

} // namespace

extern "C" Q_DECL_EXPORT const folivo::exporting::THtmlExportFilterClass* GetFilterClass() {
    return &kFilterClass;
}
