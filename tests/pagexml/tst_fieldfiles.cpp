/*
 * Opens PAGE, ALTO and hOCR files through the readers and checks the page that comes out. The
 * usual path runs from an image through NxPageSource::read into an NxGT; for PAGE files it goes on
 * through NxPagePatcher::patch back to the file, whose new content is then checked. altoOf,
 * securePage and tesseractHocr supply the text, and the tests for formats and broken files hand
 * bytes straight to NxOcrFiles. The ALTO and hOCR texts describe the same four words and one
 * picture at the same pixel boxes, so one set of expected values serves both.
 */
#include "TestSupport.h"
#include "PageFixtures.h"

#include "pagexml/NxOcrFiles.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxPageXml.h"

#include <QDir>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxOcrFiles;
using mrk::NxPageImport;
using mrk::NxPagePatcher;
using mrk::NxPageSource;
using mrk::NxPageXml;
using mrk::NxPatchResult;

namespace {

// Tesseract's ALTO ("tesseract scan.png scan alto") as it writes it, with
// {NS} for the namespace of the version.
const char* const tesseractAlto = R"(<?xml version="1.0" encoding="UTF-8"?>
<alto xmlns="{NS}" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="{NS} http://www.loc.gov/alto/v3/alto-3-0.xsd">
	<Description>
		<MeasurementUnit>pixel</MeasurementUnit>
		<sourceImageInformation>
			<fileName>scan.png</fileName>
		</sourceImageInformation>
		<OCRProcessing ID="OCR_0">
			<ocrProcessingStep>
				<processingSoftware>
					<softwareName>tesseract 5.3.0</softwareName>
				</processingSoftware>
			</ocrProcessingStep>
		</OCRProcessing>
	</Description>
	<Layout>
		<Page WIDTH="400" HEIGHT="300" PHYSICAL_IMG_NR="0" ID="page_0">
			<PrintSpace HPOS="0" VPOS="0" WIDTH="400" HEIGHT="300">
				<ComposedBlock ID="cblock_0" HPOS="10" VPOS="10" WIDTH="380" HEIGHT="80">
					<TextBlock ID="block_0" HPOS="10" VPOS="10" WIDTH="380" HEIGHT="80">
						<TextLine ID="line_0" HPOS="10" VPOS="10" WIDTH="115" HEIGHT="30">
							<String ID="string_0" HPOS="10" VPOS="10" WIDTH="50" HEIGHT="30" WC="0.96" CONTENT="Hello"/><SP WIDTH="10" VPOS="10" HPOS="60"/>
							<String ID="string_1" HPOS="70" VPOS="12" WIDTH="55" HEIGHT="28" WC="0.91" CONTENT="W&amp;rld"/>
						</TextLine>
						<TextLine ID="line_1" HPOS="10" VPOS="50" WIDTH="200" HEIGHT="30" BASELINE="76">
							<String ID="string_2" HPOS="10" VPOS="50" WIDTH="90" HEIGHT="30" WC="0.88" CONTENT="second"/><SP WIDTH="10" VPOS="50" HPOS="100"/>
							<String ID="string_3" HPOS="110" VPOS="50" WIDTH="100" HEIGHT="30" WC="0.85" CONTENT="line"/>
						</TextLine>
					</TextBlock>
				</ComposedBlock>
				<Illustration ID="cblock_1" HPOS="200" VPOS="150" WIDTH="100" HEIGHT="100"/>
			</PrintSpace>
		</Page>
	</Layout>
</alto>
)";

// Tesseract's hOCR ("tesseract scan.png scan hocr").
const char* const tesseractHocr = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN"
    "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">
 <head>
  <title></title>
  <meta http-equiv="Content-Type" content="text/html;charset=utf-8"/>
  <meta name='ocr-system' content='tesseract 5.3.0' />
  <meta name='ocr-number-of-pages' content='1' />
  <meta name='ocr-capabilities' content='ocr_page ocr_carea ocr_par ocr_line ocrx_word ocrp_wconf'/>
 </head>
 <body>
  <div class='ocr_page' id='page_1' title='image "scan.png"; bbox 0 0 400 300; ppageno 0; scan_res 70 70'>
   <div class='ocr_carea' id='block_1_1' title="bbox 10 10 390 90">
    <p class='ocr_par' id='par_1_1' lang='eng' title="bbox 10 10 390 90">
     <span class='ocr_line' id='line_1_1' title="bbox 10 10 125 40; baseline 0 -2; x_size 30; x_descenders 6; x_ascenders 7">
      <span class='ocrx_word' id='word_1_1' title='bbox 10 10 60 40; x_wconf 96'>Hello</span>
      <span class='ocrx_word' id='word_1_2' title='bbox 70 12 125 40; x_wconf 91'><strong>W&amp;rld</strong></span>
     </span>
     <span class='ocr_line' id='line_1_2' title="bbox 10 50 210 80; baseline 0.01 -4; x_size 30; x_descenders 6; x_ascenders 7">
      <span class='ocrx_word' id='word_1_3' title='bbox 10 50 100 80; x_wconf 88'>second</span>
      <span class='ocrx_word' id='word_1_4' title='bbox 110 50 210 80; x_wconf 85'>line</span>
     </span>
    </p>
   </div>
   <div class='ocr_photo' id='block_1_2' title="bbox 200 150 300 250"></div>
  </div>
 </body>
</html>
)";

// version includes its letter, as in v3. {NS} stands twice in the template, in the default
// namespace and in the schema location, and both are replaced. The rest of the text is the same
// for each version.
QString altoOf(const QString& version)
{
    QString text = tesseractAlto;
    text.replace("{NS}", "http://www.loc.gov/standards/alto/ns-" + version + "#");
    return text;
}

} // namespace

// Files as other tools write them, opened the way the loader opens an image.
class TestFieldFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Saves a white image in the shared folder and returns its path, or an empty string when it
    // cannot be saved. A name used twice overwrites the earlier image, so each test needs names of
    // its own.
    QString image(const QString& name, int width, int height)
    {
        const QString path = dir.filePath(name);
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture.save(path) ? path : QString();
    }

    // Only a declaration without a prefix matches the pattern, so the default namespace turns to
    // https while prefixed ones stay as they are.
    static QString securePage(const QString& version)
    {
        QString text = pagefixture::expand(pagefixture::otherToolPage, version, false);
        text.replace("xmlns=\"http://", "xmlns=\"https://");
        return text;
    }

private slots:
    // QTemporaryDir reports a failed creation only through isValid, so it is asked once before the
    // tests build paths on it.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // kraken writes the namespace with https: it reads as the same schema,
    // and saving keeps that spelling, new elements included.
    void secureNamespace()
    {
        const QString imagePath = image("secure.png", 400, 300);
        const QString pagePath = dir.filePath("secure.xml");
        const QByteArray original = securePage("2019-07-15").toUtf8();
        QVERIFY(pagefixture::writeAll(pagePath, original));

        NxGT page;
        // It starts as None, so the comparison with PageFile below can only pass when read has set
        // it.
        NxPageSource::Origin origin = NxPageSource::Origin::None;
        QString error;
        QVERIFY2(NxPageSource::read(QFileInfo(imagePath), NxPageSource::ownFileOf(QFileInfo(imagePath)), &page,
                                    &origin, &error),
                 qPrintable(error));
        QCOMPARE(origin, NxPageSource::Origin::PageFile);
        QCOMPARE(page.pageVersion, std::string("2019-07-15"));
        QCOMPARE(page.regions.size(), size_t(4));
        QCOMPARE(QString::fromStdString(page.regions[0].text), QString("Hello"));

        // One region is changed and one is added, because the two put different demands on saving:
        // the first has elements in the file already, the second needs new ones, and those must
        // get the https namespace too.
        page.regions[0].text = "Hallo";
        // The corners go round the box from the top left, 50 wide and 20 high.
        NxGtRegion added(std::vector<NxVector>{{150, 60}, {200, 60}, {200, 80}, {150, 80}}, 0);
        added.text = "new";
        page.regions.push_back(added);
        // The ids are passed as reading left them, although page has gained a region since then.
        const NxPatchResult result = NxPagePatcher::patch(pagePath, page, page.pageSourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.written);
        const QByteArray patched = pagefixture::readAll(pagePath);
        QVERIFY(patched.contains("xmlns=\"https://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\""));
        // The pattern does not match the https spelling, as the s comes before the colon. It finds
        // only a namespace that was turned back to http.
        QVERIFY(!patched.contains("http://schema.primaresearch.org"));
        // An XML writer puts out an empty xmlns when an element made without a namespace sits
        // inside one that has a default namespace. Such an element would no longer belong to PAGE.
        QVERIFY(!patched.contains("xmlns=\"\""));

        const NxPageImport reread = NxPageXml::read(pagePath);
        QVERIFY2(reread.ok(), qPrintable(reread.error));
        QCOMPARE(reread.page.regions.size(), size_t(5));
        QCOMPARE(QString::fromStdString(reread.page.regions[0].text), QString("Hallo"));
        // The added region comes last, at index 4, behind the four that were in the file.
        QCOMPARE(QString::fromStdString(reread.page.regions[4].text), QString("new"));
    }

    void otherImageSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The test uses this number only to tell three cases apart: 0 for no scaling with a
        // warning, 1 for no change, and others for a scaled page. The exact factors are worked out
        // from the sizes.
        QTest::addColumn<double>("factor"); // 0: not scaled
        QTest::newRow("same size") << 400 << 300 << 1.0;
        QTest::newRow("file at half the size") << 800 << 600 << 2.0;
        // Against 400 by 300 this is 2.005 across and 2 down. The two are 0.25 % apart, so the
        // page still counts as a scaled copy.
        QTest::newRow("aspect within 1 %") << 802 << 600 << 2.0;
        QTest::newRow("file at twice the size") << 200 << 150 << 0.5;
        // Here the factors would be 1 across and 1.33 down. The shapes do not agree, so the
        // coordinates must stay as they are.
        QTest::newRow("another shape") << 400 << 400 << 0.0;
    }

    // A PAGE file made for a scaled derivative of the image: drawn on this
    // image where it belongs, saved in the file's own scale.
    void otherImageSize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, factor);
        // The size is part of the name, as in sized-800x600, which keeps the rows apart in the
        // shared folder.
        const QString base = QString("sized-%1x%2").arg(width).arg(height);
        const QString imagePath = image(base + ".png", width, height);
        const QString pagePath = dir.filePath(base + ".xml");
        const QByteArray original = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", false).toUtf8();
        QVERIFY(pagefixture::writeAll(pagePath, original));

        const QFileInfo imageFile(imagePath);
        NxGT page;
        NxPageSource::Origin origin = NxPageSource::Origin::None;
        QString error;
        QVERIFY2(NxPageSource::read(imageFile, NxPageSource::ownFileOf(imageFile), &page, &origin, &error),
                 qPrintable(error));
        QCOMPARE(origin, NxPageSource::Origin::PageFile);
        // Word w1 is the box 10,10 60,10 60,40 10,40 in the file.
        const NxVector corner = page.regions[0].polygon[2];
        // Each axis has its own factor. For the 802 by 600 image the corner at 60,40 comes to
        // 120.3,80; a single factor for both axes would miss one of them. When the shape differs
        // both factors are 1.
        const double sx = factor == 0.0 ? 1.0 : double(width) / 400;
        const double sy = factor == 0.0 ? 1.0 : double(height) / 300;
        QCOMPARE(corner.x, float(60 * sx));
        QCOMPARE(corner.y, float(40 * sy));
        // A scaled page takes over the width of the image, one that is not scaled keeps the 400 of
        // its file.
        QCOMPARE(page.imageWidth, factor == 0.0 ? 400 : width);

        // The note on opening says what was done, or warns.
        NxGT again = NxPageXml::read(pagePath).page;
        // The page is read anew because the first one is already fitted and its read call has no
        // place for a note. This copy comes straight from the reader, so fitToImage still has its
        // work to do.
        again.pageFile = pagePath.toStdString();
        const QString note = NxPageSource::fitToImage(imageFile, &again);
        // Only the row with equal sizes may be silent. The row with another shape must speak up
        // although nothing is scaled there.
        QCOMPARE(note.isEmpty(), factor == 1.0);
        if (factor == 0.0)
            QVERIFY2(note.contains("wrong place"), qPrintable(note));
        else if (factor != 1.0)
            QVERIFY2(note.contains("scaled"), qPrintable(note));

        // Unchanged, the file stays as it is; a moved word is stored in the
        // file's scale.
        NxPatchResult result = NxPagePatcher::patch(pagePath, page, page.pageSourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        // Coordinates that were scaled on opening have to come back to the file's own numbers
        // here. If rounding alone counted as a change, opening and saving would rewrite the file.
        QVERIFY(!result.written);
        QCOMPARE(pagefixture::readAll(pagePath), original);
        // The move is 20 in the file's units, so in the image it is 40 pixels at twice the size
        // and 10 at half the size.
        for (NxVector& v : page.regions[0].polygon)
            v.x += float(20 * sx);
        result = NxPagePatcher::patch(pagePath, page, page.pageSourceIds);
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QByteArray patched = pagefixture::readAll(pagePath);
        // The expected text is the same for all rows: in the file, 10 and 60 become 30 and 80,
        // whatever the size of the image.
        QVERIFY2(patched.contains("points=\"30,10 80,10 80,40 30,40\""), patched.constData());
        // The size stated in the file must stay that of its own scale, or the stored points would
        // no longer fit it.
        QVERIFY(patched.contains("imageWidth=\"400\" imageHeight=\"300\""));
    }

    void ocrFiles_data()
    {
        QTest::addColumn<QString>("name");    // the OCR file beside scan.png
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        // Both formats lead to 76. ALTO states it as BASELINE, while hOCR gives an offset of -4
        // from the bottom of the line box, and 80 - 4 = 76.
        QTest::addColumn<float>("baseline"); // y of the second line's baseline at its left end
        QTest::newRow("ALTO 2") << "xml" << altoOf("v2").toUtf8() << int(NxOcrFiles::Format::Alto) << 76.0f;
        QTest::newRow("ALTO 3") << "xml" << altoOf("v3").toUtf8() << int(NxOcrFiles::Format::Alto) << 76.0f;
        QTest::newRow("ALTO 4") << "xml" << altoOf("v4").toUtf8() << int(NxOcrFiles::Format::Alto) << 76.0f;
        QByteArray noNamespace = altoOf("v3").toUtf8();
        // Only the declaration is taken out, so the root has no namespace; the address within the
        // schema location stays.
        noNamespace.replace("xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"", "");
        QTest::newRow("ALTO without namespace") << "xml" << noNamespace << int(NxOcrFiles::Format::Alto) << 76.0f;
        QTest::newRow("hOCR") << "hocr" << QByteArray(tesseractHocr) << int(NxOcrFiles::Format::Hocr) << 76.0f;
    }

    // Tesseract's output beside an image opens as its words and lines; it is
    // never taken for a PAGE file, and never saved into.
    void ocrFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(float, baseline);
        // Each row needs a fresh folder. They all use the name scan, and the files added at the
        // end of the test would win over the OCR file of the next row.
        QTemporaryDir folder;
        const QString imagePath = folder.filePath("scan.png");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(imagePath));
        const QString ocrPath = folder.filePath("scan." + name);
        QVERIFY(pagefixture::writeAll(ocrPath, bytes));
        const QFileInfo imageFile(imagePath);

        // otherFileOf fills this in, and the call of readOcrFile below uses it again.
        NxOcrFiles::Format found = NxOcrFiles::Format::Unknown;
        QCOMPARE(NxPageSource::otherFileOf(imageFile, &found).absoluteFilePath(), QFileInfo(ocrPath).absoluteFilePath());
        QCOMPARE(int(found), format);
        // In the ALTO rows the file is called scan.xml, the name a PAGE file beside the image
        // would have. The name cannot decide, so the content has to.
        QVERIFY(NxPageSource::pageFileOf(imageFile).filePath().isEmpty());
        // fileOf is the general question, and with no PAGE file and no file of the page's own it
        // must come to the OCR file.
        QCOMPARE(NxPageSource::fileOf(imageFile).absoluteFilePath(), QFileInfo(ocrPath).absoluteFilePath());

        NxGT page;
        NxPageSource::Origin origin = NxPageSource::Origin::None;
        QString error;
        QVERIFY2(NxPageSource::read(imageFile, NxPageSource::ownFileOf(imageFile), &page, &origin, &error),
                 qPrintable(error));
        QCOMPARE(origin, NxPageSource::Origin::OcrFile);
        // The page names no PAGE file, in keeping with the rule that OCR output is not saved into.
        QVERIFY(page.pageFile.empty());
        QCOMPARE(page.imageWidth, 400);
        QCOMPARE(page.imageHeight, 300);
        // Four words and the picture block; the lines and blocks around the words do not count as
        // regions.
        QCOMPARE(page.regions.size(), size_t(5));
        QStringList texts;
        for (const NxGtRegion& region : page.regions)
            texts << QString::fromStdString(region.text);
        // The ampersand must come out decoded, in hOCR also from inside a strong element. The
        // picture has no text and gives the empty last entry.
        QCOMPARE(texts, QStringList({"Hello", "W&rld", "second", "line", ""}));
        const NxGtRegion& second = page.regions[1];
        QCOMPARE(second.kind, 1);
        QCOMPARE(second.attrType, 1);
        QCOMPARE(second.polygon.size(), size_t(4));
        // ALTO gives a corner and a size, hOCR two corners. Both must end in the same box: 70 + 55
        // = 125 and 12 + 28 = 40.
        QCOMPARE(second.polygon[0].x, 70.0f);
        QCOMPARE(second.polygon[0].y, 12.0f);
        QCOMPARE(second.polygon[2].x, 125.0f);
        QCOMPARE(second.polygon[2].y, 40.0f);
        // The Illustration of ALTO and the ocr_photo of hOCR must come to the same content type.
        QCOMPARE(page.regions[4].contentType, 4);
        QCOMPARE(page.textLines.size(), size_t(2));
        // The second line is compared because it is the only one with a BASELINE in the ALTO text.
        QCOMPARE(page.textLines[1].getStart().x, 10.0f);
        QCOMPARE(page.textLines[1].getStart().y, baseline);

        // The note names both files.
        NxGT again;
        QString note;
        // Called directly, because the read call above gives out no note. scan_attributes.xml does
        // not exist yet, but the note has to name it.
        QVERIFY(NxPageSource::readOcrFile(imageFile, QFileInfo(ocrPath), found, &again, &error, &note));
        QVERIFY2(note.contains("scan." + name) && note.contains("scan_attributes.xml"), qPrintable(note));

        // A PAGE file in page/ wins over it, and the page's own file over both.
        QVERIFY(QDir(folder.path()).mkdir("page"));
        const QString pagePath = folder.filePath("page/scan.xml");
        QVERIFY(pagefixture::writeAll(pagePath, pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", false).toUtf8()));
        // The OCR file is still beside the image, so both candidates are there and the order of
        // preference is what decides.
        QCOMPARE(NxPageSource::pageFileOf(imageFile).absoluteFilePath(), QFileInfo(pagePath).absoluteFilePath());
        QCOMPARE(NxPageSource::fileOf(imageFile).absoluteFilePath(), QFileInfo(pagePath).absoluteFilePath());
        // An empty file will do, as fileOf only chooses between files and the content is not read
        // here.
        QVERIFY(pagefixture::writeAll(folder.filePath("scan_attributes.xml"), QByteArray()));
        QCOMPARE(NxPageSource::fileOf(imageFile).fileName(), QString("scan_attributes.xml"));
    }

    void formats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::newRow("PAGE") << pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", true).toUtf8()
                              << int(NxOcrFiles::Format::Page);
        QTest::newRow("PAGE https") << securePage("2013-07-15").toUtf8() << int(NxOcrFiles::Format::Page);
        QTest::newRow("ALTO") << altoOf("v4").toUtf8() << int(NxOcrFiles::Format::Alto);
        // The root is recognised by its local name and namespace, whatever prefix the file uses.
        QTest::newRow("prefixed ALTO") << QByteArray("<a:alto xmlns:a=\"http://www.loc.gov/standards/alto/ns-v2#\"/>")
                                       << int(NxOcrFiles::Format::Alto);
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><config/>") << int(NxOcrFiles::Format::Unknown);
        // The name alto is not enough when the namespace is a foreign one, although a root with no
        // namespace at all passes in the ocrFiles test.
        QTest::newRow("alto of another namespace")
            << QByteArray("<alto xmlns=\"urn:example\"/>") << int(NxOcrFiles::Format::Unknown);
        QTest::newRow("empty") << QByteArray() << int(NxOcrFiles::Format::Unknown);
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n") << int(NxOcrFiles::Format::Unknown);
        // The first 400 bytes hold the whole opening tag of the root, which is enough to recognise
        // the format. Whether the rest can be read is decided later, by the reader.
        QTest::newRow("truncated ALTO") << altoOf("v3").toUtf8().left(400) << int(NxOcrFiles::Format::Alto);
    }

    void formats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        // The bytes come without a file name, so the answer can only rest on the content.
        QCOMPARE(int(NxOcrFiles::formatOfBytes(bytes)), format);
    }

    // A broken OCR file is reported and gives no page.
    void brokenOcrFiles()
    {
        QByteArray alto = altoOf("v3").toUtf8();
        // The last 20 bytes are just the closing tags of Layout and alto with their white space.
        // All words are still in the text, and yet the reader must refuse the file and not return
        // what it has seen so far.
        alto.chop(20);
        QVERIFY(!NxOcrFiles::readAltoBytes(alto, "scan.xml").ok());
        // This is well-formed but has no element of the class ocr_page, and the message has to say
        // what was looked for.
        const NxPageImport notHocr = NxOcrFiles::readHocrBytes("<html><body><p>hello</p></body></html>", "scan.hocr");
        QVERIFY(!notHocr.ok());
        QVERIFY2(notHocr.error.contains("ocr_page"), qPrintable(notHocr.error));
        // Words without a box are left out, the rest is read.
        QByteArray hocr(tesseractHocr);
        // Only the word Hello loses its box. Three words and the picture remain, which gives the
        // four regions below, and the loss is counted in skipped.
        hocr.replace("title='bbox 10 10 60 40; x_wconf 96'", "title='x_wconf 96'");
        const NxPageImport read = NxOcrFiles::readHocrBytes(hocr, "scan.hocr");
        QVERIFY(read.ok());
        QCOMPARE(read.page.regions.size(), size_t(4));
        QCOMPARE(read.skipped, 1);
    }

    // ALTO in tenths of millimetres comes to the image's pixels through its
    // page size.
    void altoInOtherUnits()
    {
        // A folder of its own is needed, as the ALTO file has to be called scan.xml to be found
        // beside scan.png.
        QTemporaryDir folder;
        const QString imagePath = folder.filePath("scan.png");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(imagePath));
        QString alto = altoOf("v4");
        alto.replace("<MeasurementUnit>pixel</MeasurementUnit>", "<MeasurementUnit>mm10</MeasurementUnit>");
        // The page is now 800 by 600 units for an image of 400 by 300 pixels, so one unit is half
        // a pixel. The word boxes keep their numbers and have to be read in the new unit.
        alto.replace("<Page WIDTH=\"400\" HEIGHT=\"300\"", "<Page WIDTH=\"800\" HEIGHT=\"600\"");
        QVERIFY(pagefixture::writeAll(folder.filePath("scan.xml"), alto.toUtf8()));
        NxGT page;
        NxPageSource::Origin origin = NxPageSource::Origin::None;
        QString error;
        const QFileInfo imageFile(imagePath);
        QVERIFY2(NxPageSource::read(imageFile, NxPageSource::ownFileOf(imageFile), &page, &origin, &error),
                 qPrintable(error));
        QCOMPARE(page.imageWidth, 400);
        // The second word starts at 70 units, and 70 * 400 / 800 = 35 pixels.
        QCOMPARE(page.regions[1].polygon[0].x, 35.0f);
        // The conversion is finished on reading: the coordinates are image pixels, and no scale is
        // left on the page.
        QCOMPARE(page.pageScaleX, 1.0);
    }
};

GLYPHMARK_TEST_MAIN(TestFieldFiles)
#include "tst_fieldfiles.moc"
