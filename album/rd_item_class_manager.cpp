/*
 * Maps class names to factories, so that loading code can create items without knowing their
 * concrete types. Registration appends to a vector, lookup scans it from the front, and BuiltIn
 * supplies a filled registry on demand.
 */
#include "album/rd_item_class_manager.h"

#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "lang/xlm_system.h"

namespace folivo::album {

namespace {

template <typename T> TRdItemClass ClassOf(const QString& name) {
    return {name,
            [](TRdPage* page) -> std::unique_ptr<TRdItem> { return std::make_unique<T>(page); }};
}

// Splash texts are shown this many milliseconds each.
constexpr int kLoadingPause = 5;

} // namespace

void TRdItemClassManager::RegisterItemClasses() {
    const TRdItemClass classes[] = {
        ClassOf<TTextRdItem>(QStringLiteral("TTextRdItem")),
        ClassOf<TImageRdItem>(QStringLiteral("TImageRdItem")),
        ClassOf<TMediaRdItem>(QStringLiteral("TMediaRdItem")),
        ClassOf<TShapeRdItem>(QStringLiteral("TShapeRdItem")),
    };
    for (const TRdItemClass& itemClass : classes) {
        if (OnProgress) {
            OnProgress(this,
                       folivo::lang::XlmFormat(
                           XLM_MSG("TRdItemClassManager", "LoadingClass", "Loading %s"),
                           {itemClass.ClassName}),
                       kLoadingPause);
        }
        RegisterClass(itemClass);
    }
}

void TRdItemClassManager::RegisterClass(TRdItemClass itemClass) {
    m_classes.push_back(std::move(itemClass));
}

// The pointer aims into the vector, so a later RegisterClass can invalidate it. With duplicate
// names the earliest registered class is found.
const TRdItemClass* TRdItemClassManager::FindClass(const QString& name) const {
    for (const TRdItemClass& itemClass : m_classes) {
        if (itemClass.ClassName.compare(name, Qt::CaseInsensitive) == 0) {
            return &itemClass;
        }
    }
    return nullptr;
}

// Filled on first use, and C++ runs this initialisation once even when threads race for it. No
// OnProgress is attached to r, so filling is silent.
const TRdItemClassManager& TRdItemClassManager::BuiltIn() {
    static const TRdItemClassManager registry = [] {
        TRdItemClassManager r;
        r.RegisterItemClasses();
        return r;
    }();
    return registry;
}

} // namespace folivo::album
