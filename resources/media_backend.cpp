#include "resources/media_backend.h"

#include <QByteArray>
#include <QLibrary>
#include <QtGlobal>

namespace folivo::resources {
namespace {

// Which backend Qt Multimedia picks: QT_MEDIA_BACKEND names it; otherwise Qt 6.4 takes
// GStreamer on Linux and later versions FFmpeg.
bool UsesGStreamer() {
    const QByteArray chosen = qgetenv("QT_MEDIA_BACKEND");
    if (!chosen.isEmpty())
        return chosen == "gstreamer";
#if defined(Q_OS_LINUX) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    return true;
#else
    return false;
#endif
}

// The handful of GStreamer entry points the check needs, resolved from the shared library.
struct GstApi {
    using InitCheck = int (*)(int*, char***, void**);
    using FactoryFind = void* (*)(const char*);
    using ObjectUnref = void (*)(void*);
    InitCheck initCheck = nullptr;
    FactoryFind factoryFind = nullptr;
    ObjectUnref objectUnref = nullptr;
    QString problem;
};

GstApi LoadGst() {
    GstApi api;
    static QLibrary library; // stays loaded: Qt's backend uses the same library
    library.setFileNameAndVersion(QStringLiteral("gstreamer-1.0"), 0);
    if (!library.load()) {
        api.problem = QStringLiteral("the GStreamer library cannot be loaded (%1)")
                          .arg(library.errorString());
        return api;
    }
    api.initCheck = reinterpret_cast<GstApi::InitCheck>(library.resolve("gst_init_check"));
    api.factoryFind =
        reinterpret_cast<GstApi::FactoryFind>(library.resolve("gst_element_factory_find"));
    api.objectUnref = reinterpret_cast<GstApi::ObjectUnref>(library.resolve("gst_object_unref"));
    if (!api.initCheck || !api.factoryFind || !api.objectUnref)
        api.problem = QStringLiteral("the GStreamer library lacks its registry functions");
    else if (!api.initCheck(nullptr, nullptr, nullptr))
        api.problem = QStringLiteral("GStreamer cannot be initialised");
    return api;
}

QString DescribeMissing(const QStringList& missing) {
    if (missing.isEmpty())
        return {};
    if (missing.size() == 1 && missing.front().contains(QLatin1Char(' ')))
        return missing.front(); // GStreamer itself failed
    return QStringLiteral("GStreamer elements missing: %1 (install gstreamer1.0-plugins-base "
                          "and gstreamer1.0-plugins-good)")
        .arg(missing.join(QStringLiteral(", ")));
}

} // namespace

QStringList RequiredGstElements() {
    // Core elements, then the base plug-ins: playback (uridecodebin), audioconvert,
    // audioresample, volume, videoconvertscale. The video branch is built even for sound.
    return {QStringLiteral("queue"),        QStringLiteral("identity"),
            QStringLiteral("tee"),          QStringLiteral("input-selector"),
            QStringLiteral("fakesink"),     QStringLiteral("uridecodebin"),
            QStringLiteral("audioconvert"), QStringLiteral("audioresample"),
            QStringLiteral("volume"),       QStringLiteral("videoconvert"),
            QStringLiteral("videoscale")};
}

QStringList MissingGstElements(const QStringList& names) {
    static const GstApi api = LoadGst();
    if (!api.problem.isEmpty())
        return {api.problem};
    QStringList missing;
    for (const QString& name : names) {
        void* factory = api.factoryFind(name.toUtf8().constData());
        if (factory)
            api.objectUnref(factory);
        else
            missing << name;
    }
    return missing;
}

QString MusicBackendProblem() {
    static const QString problem =
        UsesGStreamer() ? DescribeMissing(MissingGstElements(RequiredGstElements())) : QString();
    return problem;
}

} // namespace folivo::resources
