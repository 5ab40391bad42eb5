// folivo-cli: drives Folivo from scripts and without a display.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = app.arguments();
    if (args.size() < 2 || args[1] == QLatin1String("--help") || args[1] == QLatin1String("help")) {
        out << "Usage: folivo-cli COMMAND [ARGS]\n"
               "Commands:\n"
               "  version   print the version\n"
               "  demo      run the headless demo\n";
        return args.size() < 2 ? 1 : 0;
    }
    if (args[1] == QLatin1String("version")) {
        out << "folivo-cli 0.1\n";
        return 0;
    }
    if (args[1] == QLatin1String("demo")) {
        out << "Folivo headless demo: the album tools are not built yet; nothing to show.\n";
        return 0;
    }
    QTextStream(stderr) << "folivo-cli: unknown command '" << args[1] << "'\n";
    return 2;
}
