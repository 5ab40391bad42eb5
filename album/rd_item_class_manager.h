// The registry of item classes: turns a stored class name back into a new item record.
//
// One registry per process, created by the application loader and filled once at start-up
// (RegisterItemClasses); it never changes afterwards. BuiltIn() is a registry already filled
// with the four kinds, used where no loader set one (tools, tests, pages without album).
#pragma once

#include "album/album_types.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace folivo::album {

class TRdItem;
class TRdPage;

// A class reference: its name and how to make an item of it on a page.
struct TRdItemClass {
    QString ClassName;
    std::function<std::unique_ptr<TRdItem>(TRdPage* page)> Create;
};

class TRdItemClassManager : public TAlbumObject {
public:
    TRdItemClassManager() = default;

    // Registers TTextRdItem, TImageRdItem, TMediaRdItem, TShapeRdItem in this order, calling
    // OnProgress with "Loading <class name>" and the pause 5 before each.
    void RegisterItemClasses();
    void RegisterClass(TRdItemClass itemClass);

    // The first class whose name equals name without regard to case, or nullptr.
    const TRdItemClass* FindClass(const QString& name) const;
    int Count() const { return static_cast<int>(m_classes.size()); }
    const TRdItemClass& Get(int index) const { return m_classes.at(index); }

    // (sender, text, pause in milliseconds): the loader shows the text on the splash window.
    std::function<void(TAlbumObject* sender, const QString& text, int pause)> OnProgress;

    static const TRdItemClassManager& BuiltIn();

private:
    std::vector<TRdItemClass> m_classes;
};

} // namespace folivo::album
