// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the user manual from its Markdown source into a PDF at build time,
// with Qt's own text layout and PDF writer: no TeX and no network needed.
// Pictures are taken relative to the source's directory.
// Usage: renderManual <source.md> <output.pdf>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <cstdio>

namespace {

constexpr qreal MarginMm = 20;
constexpr int BodyPointSize = 10;
// In the document's units (1/96 inch): most of the text width of an A4 page
// between its margins.
constexpr qreal MaxPictureWidth = 560;

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: renderManual <source.md> <output.pdf>\n");
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "renderManual: cannot read %s: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(BodyPointSize);
    document.setDefaultFont(font);
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(sourcePath).absolutePath() + QLatin1Char('/')));
    document.setMarkdown(QString::fromUtf8(source.readAll()));

    // Pictures are fitted to the page; one that cannot be found would leave
    // an empty frame in the PDF.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString path = document.baseUrl().resolved(QUrl(format.name())).toLocalFile();
            const QImage picture(path);
            if (picture.isNull()) {
                std::fprintf(stderr, "renderManual: cannot read picture %s\n", qPrintable(path));
                return 1;
            }
            // Given to the document itself: printing lays out a copy of it.
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            const qreal scale = qMin<qreal>(1, MaxPictureWidth / picture.width());
            format.setWidth(picture.width() * scale);
            format.setHeight(picture.height() * scale);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }

    if (!QDir().mkpath(QFileInfo(outputPath).absolutePath())) {
        std::fprintf(stderr, "renderManual: cannot create the directory of %s\n", argv[2]);
        return 1;
    }
    QPdfWriter writer(outputPath);
    writer.setTitle(QStringLiteral("Quorvel user manual"));
    writer.setCreator(QStringLiteral("Quorvel"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter));
    document.print(&writer);

    // The writer reports no errors of its own; the file must be there.
    if (QFileInfo(outputPath).size() == 0) {
        std::fprintf(stderr, "renderManual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
