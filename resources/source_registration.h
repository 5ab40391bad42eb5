// Registering the process's picture, theme and mask sources for a scope. The registration
// sets the source on construction and puts back the one it replaced on destruction, so a
// loader that fails half-way, or a test that returns early, never leaves a source behind
// that points at freed memory. Declare the registration after the source it registers, so
// it ends first.
//
// Threading: user-interface thread only, like the sources themselves.
#pragma once

#include "resources/image_loader.h"
#include "resources/mask_manager.h"
#include "resources/theme.h"

namespace folivo::resources {

template <class TSource, TSource* (*Get)(), void (*Set)(TSource*)> class TSourceRegistration {
public:
    explicit TSourceRegistration(TSource* source) : m_previous(Get()) { Set(source); }
    ~TSourceRegistration() { Set(m_previous); }
    TSourceRegistration(const TSourceRegistration&) = delete;
    TSourceRegistration& operator=(const TSourceRegistration&) = delete;

private:
    TSource* m_previous;
};

using TImageSourceRegistration =
    TSourceRegistration<TCustomImageManager, &ImageSource, &SetImageSource>;
using TThemeSourceRegistration =
    TSourceRegistration<TCustomThemeManager, &ThemeSource, &SetThemeSource>;
using TMaskSourceRegistration =
    TSourceRegistration<TCustomMaskManager, &MaskSource, &SetMaskSource>;

} // namespace folivo::resources
