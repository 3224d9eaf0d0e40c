// Runs a fuzz target over every file of its corpus folder once, without fuzzing: the corpus (and every
// crash input kept in it) becomes a plain regression test. Usage: <target> <corpus folder>...
#include "FuzzInput.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

#include <optional>

// A target that needs more than a core application (rich text needs fonts) makes its own here, as
// libFuzzer lets it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cannot read " << f.fileName() << Qt::endl;
                return 1;
            }
            const QByteArray data = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
            ++files;
        }
    }
    QTextStream(stdout) << files << " inputs replayed" << Qt::endl;
    return files > 0 ? 0 : 1;
}
