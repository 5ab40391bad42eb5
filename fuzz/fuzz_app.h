// The Qt application object the readers under test expect (the program's folder, the
// language system's translations), made once for the whole fuzzing run.
#pragma once

#include <QCoreApplication>

namespace folivo::fuzz {

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace folivo::fuzz
