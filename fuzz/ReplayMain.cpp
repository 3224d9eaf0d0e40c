// Runs a fuzz target over every file of its corpus folder once, without fuzzing: the corpus (and every
// crash input kept in it) becomes a plain regression test. Usage: <target> <corpus folder>...
#include "FuzzInput.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
