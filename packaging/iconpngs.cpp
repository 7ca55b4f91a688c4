// Writes the hicolor theme's PNG icons of the installed launcher from its Windows icon file:
//
//   launcher_iconpngs <icon file> <output folder> <icon name> <size>...
//
// gives <output folder>/<size>x<size>/apps/<icon name>.png for every size, each scaled from the
// largest image in the icon file.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);  // the ICO reader is an image format plug-in
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        err << "usage: launcher_iconpngs <icon file> <output folder> <icon name> <size>...\n";
        return 2;
    }

    // An icon file holds one image per size; the largest one loses least when scaled.
    QImageReader reader(args.at(1));
    QImage source;
    do {
        const QImage image = reader.read();
        if (image.isNull()) {
            err << args.at(1) << ": " << reader.errorString() << '\n';
            return 1;
        }
        if (source.isNull() || image.width() * image.height() > source.width() * source.height())
            source = image;
    } while (reader.jumpToNextImage());
    source = source.convertToFormat(QImage::Format_ARGB32);

    const QDir output(args.at(2));
    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            err << "not an icon size: " << args.at(i) << '\n';
            return 2;
        }
        // The theme's folders promise square images of exactly their size: a non-square source is
        // centred on a transparent square rather than stretched.
        const QImage fitted = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage scaled(size, size, QImage::Format_ARGB32);
        scaled.fill(Qt::transparent);
        for (int y = 0; y < fitted.height(); ++y) {
            const int top = (size - fitted.height()) / 2;
            const int left = (size - fitted.width()) / 2;
            for (int x = 0; x < fitted.width(); ++x)
                scaled.setPixel(left + x, top + y, fitted.pixel(x, y));
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = output.filePath(folder + QLatin1Char('/') + args.at(3) + QStringLiteral(".png"));
        if (!output.mkpath(folder) || !scaled.save(file, "PNG")) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
