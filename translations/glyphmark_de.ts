<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>NxGtWriter</name>
    <message>
        <source>changed since the page was loaded</source>
        <translation>wurde geändert, seit die Seite geladen wurde</translation>
    </message>
    <message>
        <source>could not be read</source>
        <translation>konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>is not well-formed XML</source>
        <translation>ist kein wohlgeformtes XML</translation>
    </message>
</context>
<context>
    <name>NxHoverNote</name>
    <message>
        <source>Table: </source>
        <translation>Tabelle: </translation>
    </message>
</context>
<context>
    <name>NxMetsWorkspace</name>
    <message>
        <source>not a METS file (its root element is not mets:mets)</source>
        <translation>keine METS-Datei (ihr Wurzelelement ist nicht mets:mets)</translation>
    </message>
    <message>
        <source>it names no file</source>
        <translation>sie nennt keine Datei</translation>
    </message>
    <message>
        <source>it is an absolute file URL</source>
        <translation>sie ist eine absolute Datei-URL</translation>
    </message>
    <message>
        <source>it is a URL, and nothing is fetched from elsewhere</source>
        <translation>sie ist eine URL, und von anderswo wird nichts geholt</translation>
    </message>
    <message>
        <source>it is an absolute path</source>
        <translation>sie ist ein absoluter Pfad</translation>
    </message>
    <message>
        <source>it holds a null character</source>
        <translation>sie enthält ein Nullzeichen</translation>
    </message>
    <message>
        <source>the workspace folder cannot be resolved</source>
        <translation>der Ordner des Arbeitsbereichs lässt sich nicht auflösen</translation>
    </message>
    <message>
        <source>it lies outside the workspace folder</source>
        <translation>sie liegt außerhalb des Ordners des Arbeitsbereichs</translation>
    </message>
    <message>
        <source>a link leads it outside the workspace folder</source>
        <translation>ein Link führt sie aus dem Ordner des Arbeitsbereichs hinaus</translation>
    </message>
    <message>
        <source>%1: the PAGE file of this page in %2 is &quot;%3&quot;, which is not opened: %4</source>
        <translation>%1: Die PAGE-Datei dieser Seite in %2 ist „%3“ und wird nicht geöffnet: %4</translation>
    </message>
    <message>
        <source>%1: the PAGE file of this page in %2, %3, does not exist</source>
        <translation>%1: Die PAGE-Datei dieser Seite in %2, %3, gibt es nicht</translation>
    </message>
    <message>
        <source>%1: this page has no PAGE file in the group %2 chosen for the workspace</source>
        <translation>%1: Diese Seite hat keine PAGE-Datei in der für den Arbeitsbereich gewählten Gruppe %2</translation>
    </message>
</context>
<context>
    <name>NxPageLock</name>
    <message>
        <source>another user</source>
        <translation>ein anderer Benutzer</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 auf %2</translation>
    </message>
</context>
<context>
    <name>NxPagePrint</name>
    <message>
        <source>Print Document</source>
        <translation>Dokument drucken</translation>
    </message>
</context>
<context>
    <name>NxPageSource</name>
    <message>
        <source>%1 describes an image of %2 x %3 pixels, but this image has %4 x %5 and another shape: its regions may lie in the wrong place</source>
        <translation>%1 beschreibt ein Bild von %2 x %3 Pixeln, dieses Bild hat aber %4 x %5 und eine andere Form: Seine Regionen können an der falschen Stelle liegen</translation>
    </message>
    <message>
        <source>%1 describes this image at %2 x %3 pixels: its regions are scaled to the image&apos;s %4 x %5 and saved back at the file&apos;s size</source>
        <translation>%1 beschreibt dieses Bild mit %2 x %3 Pixeln: Seine Regionen werden auf die %4 x %5 des Bildes skaliert und in der Größe der Datei zurückgespeichert</translation>
    </message>
    <message>
        <source>The words come from %1 (%2); saving writes %3 beside it and leaves %1 untouched</source>
        <translation>Die Wörter stammen aus %1 (%2); beim Speichern wird %3 daneben geschrieben und %1 bleibt unverändert</translation>
    </message>
    <message>
        <source>The workspace file %1 could not be read (%2)</source>
        <translation>Die Arbeitsbereichsdatei %1 konnte nicht gelesen werden (%2)</translation>
    </message>
</context>
<context>
    <name>NxPolygonTool</name>
    <message>
        <source>Draw Polygon</source>
        <translation>Polygon zeichnen</translation>
    </message>
</context>
<context>
    <name>NxRectangleTool</name>
    <message>
        <source>Draw Rectangle</source>
        <translation>Rechteck zeichnen</translation>
    </message>
</context>
<context>
    <name>NxRegionEditTool</name>
    <message>
        <source>Move Region</source>
        <translation>Bereich verschieben</translation>
    </message>
    <message>
        <source>An image region cannot become a text line</source>
        <translation>Ein Bildbereich kann keine Textzeile werden</translation>
    </message>
    <message>
        <source>This region is a text line already</source>
        <translation>Dieser Bereich ist schon eine Textzeile</translation>
    </message>
</context>
<context>
    <name>NxUnreadablePage</name>
    <message>
        <source>%1 cannot be shown</source>
        <translation>%1 kann nicht angezeigt werden</translation>
    </message>
</context>
<context>
    <name>NxWordCheck</name>
    <message>
        <source>No region of this page has a text yet.</source>
        <translation>Noch kein Bereich dieser Seite hat einen Text.</translation>
    </message>
    <message>
        <source>Region %1 has no text yet: Return gives it one.</source>
        <translation>Bereich %1 hat noch keinen Text: Eingabe gibt ihm einen.</translation>
    </message>
    <message>
        <source>Reference Text</source>
        <translation>Referenztext</translation>
    </message>
    <message>
        <source>Hyphenation</source>
        <translation>Silbentrennung</translation>
    </message>
    <message>
        <source>Split word using /-</source>
        <translation>Wort mit /- trennen</translation>
    </message>
    <message>
        <source>Just one split allowed.</source>
        <translation>Nur eine Trennung ist erlaubt.</translation>
    </message>
    <message>
        <source>You need to use /- to split a word.</source>
        <translation>Ein Wort wird mit /- getrennt.</translation>
    </message>
    <message>
        <source>You must not change the word.</source>
        <translation>Das Wort darf nicht geändert werden.</translation>
    </message>
    <message>
        <source>Transcription</source>
        <translation>Transkription</translation>
    </message>
    <message>
        <source>Word text</source>
        <translation>Text des Wortes</translation>
    </message>
    <message>
        <source>A word must not contain spaces.</source>
        <translation>Ein Wort darf keine Leerzeichen enthalten.</translation>
    </message>
    <message>
        <source>reference text %1</source>
        <translation>Referenztext %1</translation>
    </message>
    <message>
        <source>This page, &quot;%1&quot;, has no reference text, so its words cannot be checked. Its text is read from %2 beside it, or from %3 in the folder chosen in File &gt; Reference Texts... or in a folder &quot;texts&quot; beside the images or above them.</source>
        <translation>Diese Seite, „%1“, hat keinen Referenztext, daher lassen sich ihre Wörter nicht prüfen. Ihr Text wird aus %2 neben ihr gelesen, oder aus %3 in dem Ordner, der unter Datei &gt; Referenztexte ... gewählt ist, oder in einem Ordner „texts“ neben den Bildern oder darüber.</translation>
    </message>
    <message>
        <source>a file named after the page&apos;s number (scan-3.png: 3.txt)</source>
        <translation>eine Datei, die nach der Nummer der Seite benannt ist (scan-3.png: 3.txt)</translation>
    </message>
    <message>
        <source>All %1 words match %2</source>
        <translation>Alle %1 Wörter stimmen mit %2 überein</translation>
    </message>
    <message>
        <source>Line text</source>
        <translation>Text der Zeile</translation>
    </message>
    <message>
        <source>Region text</source>
        <translation>Text des Bereichs</translation>
    </message>
    <message>
        <source>%1 (now &quot;%2&quot;)</source>
        <translation>%1 (jetzt „%2“)</translation>
    </message>
</context>
<context>
    <name>NxWordMarks</name>
    <message>
        <source>1 word differs from the text</source>
        <translation>1 Wort weicht vom Text ab</translation>
    </message>
    <message>
        <source>%1 words differ from the text</source>
        <translation>%1 Wörter weichen vom Text ab</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Undo %1</source>
        <translation>%1 rückgängig</translation>
    </message>
    <message>
        <source>Delete Region</source>
        <translation>Bereich löschen</translation>
    </message>
    <message>
        <source>Region to Text Line</source>
        <translation>Bereich zu Textzeile</translation>
    </message>
    <message>
        <source>Reorder Regions</source>
        <translation>Bereiche umordnen</translation>
    </message>
    <message>
        <source>Delete Text Line</source>
        <translation>Textzeile löschen</translation>
    </message>
    <message>
        <source>Accept Word</source>
        <translation>Wort annehmen</translation>
    </message>
    <message>
        <source>No proposal is confident: Return accepts them one by one</source>
        <translation>Kein Vorschlag ist sicher: Eingabe nimmt sie einzeln an</translation>
    </message>
    <message>
        <source>Accept Confident Words</source>
        <translation>Sichere Wörter annehmen</translation>
    </message>
    <message>
        <source>Reject Word</source>
        <translation>Wort ablehnen</translation>
    </message>
</context>
<context>
    <name>mrk::NxContentTypes</name>
    <message>
        <source>Undefined</source>
        <translation>Unbestimmt</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>Gedruckt</translation>
    </message>
    <message>
        <source>Manuscript</source>
        <translation>Manuskript</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation>Signatur</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Registration Number</source>
        <translation>Registriernummer</translation>
    </message>
</context>
<context>
    <name>mrk::NxCorpusReportAction</name>
    <message>
        <source>&amp;Corpus Report...</source>
        <translation>&amp;Korpusbericht ...</translation>
    </message>
    <message>
        <source>Write a report on every page of the folder and open it in the browser</source>
        <translation>Einen Bericht über jede Seite des Ordners schreiben und im Browser öffnen</translation>
    </message>
    <message>
        <source>Corpus Report of a Folder</source>
        <translation>Korpusbericht eines Ordners</translation>
    </message>
    <message>
        <source>Corpus Report of %1</source>
        <translation>Korpusbericht von %1</translation>
    </message>
    <message>
        <source>HTML files (*.html)</source>
        <translation>HTML-Dateien (*.html)</translation>
    </message>
    <message>
        <source>Writing the corpus report of %1...</source>
        <translation>Der Korpusbericht von %1 wird geschrieben ...</translation>
    </message>
    <message>
        <source>Wrote %1</source>
        <translation>%1 geschrieben</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The corpus report could not be written: %1</source>
        <translation>Der Korpusbericht ließ sich nicht schreiben: %1</translation>
    </message>
</context>
<context>
    <name>mrk::NxCorpusTexts</name>
    <message>
        <source>The reference text %1 is %2 MB, larger than the %3 MB a text may have (setting ReferenceTexts/maxTextMB); the page has no reference text.</source>
        <translation>Der Referenztext %1 hat %2 MB, mehr als die %3 MB, die ein Text haben darf (Einstellung ReferenceTexts/maxTextMB); die Seite hat keinen Referenztext.</translation>
    </message>
    <message>
        <source>The reference text %1 cannot be read (%2); the page has no reference text.</source>
        <translation>Der Referenztext %1 lässt sich nicht lesen (%2); die Seite hat keinen Referenztext.</translation>
    </message>
    <message>
        <source>The reference text %1 is larger than the %2 MB a text may have; the page has no reference text.</source>
        <translation>Der Referenztext %1 ist größer als die %2 MB, die ein Text haben darf; die Seite hat keinen Referenztext.</translation>
    </message>
    <message>
        <source>The reference text %1 is not UTF-8 text; the page has no reference text. Save it as UTF-8 (for example iconv -f latin1 -t utf-8).</source>
        <translation>Der Referenztext %1 ist kein UTF-8-Text; die Seite hat keinen Referenztext. Speichern Sie ihn als UTF-8 (zum Beispiel mit iconv -f latin1 -t utf-8).</translation>
    </message>
    <message>
        <source>built-in text %1</source>
        <translation>eingebauter Text %1</translation>
    </message>
</context>
<context>
    <name>mrk::NxDirViewer</name>
    <message>
        <source>Recent Notes</source>
        <translation>Letzte Hinweise</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Open an image</source>
        <translation>Ein Bild öffnen</translation>
    </message>
    <message>
        <source>Open &amp;Directory</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Open a directory and load its first image</source>
        <translation>Einen Ordner öffnen und sein erstes Bild laden</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save an image</source>
        <translation>Ein Bild speichern</translation>
    </message>
    <message>
        <source>&amp;Reload File</source>
        <translation>Datei neu &amp;laden</translation>
    </message>
    <message>
        <source>Reload File</source>
        <translation>Datei neu laden</translation>
    </message>
    <message>
        <source>N&amp;ext File</source>
        <translation>&amp;Nächste Datei</translation>
    </message>
    <message>
        <source>Load next image</source>
        <translation>Nächstes Bild laden</translation>
    </message>
    <message>
        <source>P&amp;revious File</source>
        <translation>&amp;Vorherige Datei</translation>
    </message>
    <message>
        <source>Load previous file</source>
        <translation>Vorherige Datei laden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>9&amp;0° Clockwise</source>
        <translation>9&amp;0° im Uhrzeigersinn</translation>
    </message>
    <message>
        <source>rotate the image 90° clockwise</source>
        <translation>das Bild um 90° im Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>&amp;90° Counter Clockwise</source>
        <translation>&amp;90° gegen den Uhrzeigersinn</translation>
    </message>
    <message>
        <source>rotate the image 90° counter clockwise</source>
        <translation>das Bild um 90° gegen den Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>180°</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>rotate the image by 180°</source>
        <translation>das Bild um 180° drehen</translation>
    </message>
    <message>
        <source>Hide &amp;Menu</source>
        <translation>&amp;Menü ausblenden</translation>
    </message>
    <message>
        <source>hides the menu and shows it again on ALT</source>
        <translation>blendet das Menü aus und mit Alt wieder ein</translation>
    </message>
    <message>
        <source>Hide &amp;Toolbar</source>
        <translation>&amp;Werkzeugleiste ausblenden</translation>
    </message>
    <message>
        <source>Hide Toolbar</source>
        <translation>Werkzeugleiste ausblenden</translation>
    </message>
    <message>
        <source>&amp;Reset Canvas</source>
        <translation>Ansicht &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the initial view (no zooming)</source>
        <translation>Zeigt die Anfangsansicht (ohne Zoom)</translation>
    </message>
    <message>
        <source>&amp;Show 100%</source>
        <translation>&amp;100 % anzeigen</translation>
    </message>
    <message>
        <source>Shows the image at 100%</source>
        <translation>Zeigt das Bild in 100 %</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>zoom in</source>
        <translation>vergrößern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>zoom out</source>
        <translation>verkleinern</translation>
    </message>
    <message>
        <source>&amp;Hide Overview</source>
        <translation>Übersicht &amp;ausblenden</translation>
    </message>
    <message>
        <source>shows the overview or not</source>
        <translation>zeigt die Übersicht oder nicht</translation>
    </message>
    <message>
        <source>Keep &amp;Zoom</source>
        <translation>Zoom &amp;beibehalten</translation>
    </message>
    <message>
        <source>keeps the current zoom when a new image with the same dimensions is loaded</source>
        <translation>behält den Zoom, wenn ein neues Bild derselben Größe geladen wird</translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation>&amp;Vollbild</translation>
    </message>
    <message>
        <source>shows the image on the whole screen; Escape leaves it</source>
        <translation>zeigt das Bild auf dem ganzen Bildschirm; Esc beendet es</translation>
    </message>
    <message>
        <source>&amp;Clean Settings</source>
        <translation>Einstellungen &amp;löschen</translation>
    </message>
    <message>
        <source>clean all settings</source>
        <translation>alle Einstellungen löschen</translation>
    </message>
    <message>
        <source>&amp;Panning</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <source>select panning (V)</source>
        <translation>Verschieben wählen (V)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber Glyphmark</translation>
    </message>
    <message>
        <source>about</source>
        <translation>über Glyphmark</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Toolbars</source>
        <translation>&amp;Werkzeugleisten</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Werkzeuge</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>Open an Image Directory</source>
        <translation>Einen Bildordner öffnen</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Sorry I could start your reader
</source>
        <translation>Leider ließ sich Ihr Anzeigeprogramm nicht starten
</translation>
    </message>
    <message>
        <source>Sorry the file: %1 does not exist</source>
        <translation>Leider gibt es die Datei %1 nicht</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>mrk::NxDirViewerGt</name>
    <message>
        <source>&amp;Rectangle</source>
        <translation>&amp;Rechteck</translation>
    </message>
    <message>
        <source>select rectangle tool</source>
        <translation>Rechteckwerkzeug wählen</translation>
    </message>
    <message>
        <source>P&amp;olygon</source>
        <translation>&amp;Polygon</translation>
    </message>
    <message>
        <source>select polygon tool</source>
        <translation>Polygonwerkzeug wählen</translation>
    </message>
    <message>
        <source>Check &amp;Words</source>
        <translation>&amp;Wörter prüfen</translation>
    </message>
    <message>
        <source>Check the page&apos;s words against its reference text</source>
        <translation>Die Wörter der Seite mit ihrem Referenztext vergleichen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Save &amp;Ground Truth</source>
        <translation>&amp;Ground Truth speichern</translation>
    </message>
    <message>
        <source>Save the page&apos;s regions and attributes now</source>
        <translation>Die Bereiche und Attribute der Seite jetzt speichern</translation>
    </message>
    <message>
        <source>Make Page &amp;Editable</source>
        <translation>Seite &amp;bearbeitbar machen</translation>
    </message>
    <message>
        <source>Edit a page that another annotator had open, once they have left it</source>
        <translation>Eine Seite bearbeiten, die jemand anderes offen hatte, sobald er sie verlassen hat</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken ...</translation>
    </message>
    <message>
        <source>Print the image</source>
        <translation>Das Bild drucken</translation>
    </message>
    <message>
        <source> (read-only)</source>
        <translation> (schreibgeschützt)</translation>
    </message>
    <message>
        <source>Glyphmark</source>
        <translation>Glyphmark</translation>
    </message>
    <message>
        <source>The ground truth could not be saved. Your changes are still here.</source>
        <translation>Die Ground Truth ließ sich nicht speichern. Ihre Änderungen sind noch da.</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Save a &amp;copy as...</source>
        <translation>&amp;Kopie speichern unter ...</translation>
    </message>
    <message>
        <source>&amp;Discard changes</source>
        <translation>Änderungen &amp;verwerfen</translation>
    </message>
    <message>
        <source>Save a Copy of the Ground Truth</source>
        <translation>Eine Kopie der Ground Truth speichern</translation>
    </message>
    <message>
        <source>Ground truth (*.xml)</source>
        <translation>Ground Truth (*.xml)</translation>
    </message>
    <message>
        <source>Go to Reference Te&amp;xt</source>
        <translation>Zum Referenzte&amp;xt</translation>
    </message>
    <message>
        <source>Find &amp;Words</source>
        <translation>Wörter &amp;finden</translation>
    </message>
    <message>
        <source>Find the page&apos;s words and propose the ones it lacks, for review</source>
        <translation>Die Wörter der Seite finden und die fehlenden zur Durchsicht vorschlagen</translation>
    </message>
    <message>
        <source>&amp;Page</source>
        <translation>&amp;Seite</translation>
    </message>
    <message>
        <source>Recognition &amp;Language</source>
        <translation>Erkennungs&amp;sprache</translation>
    </message>
    <message>
        <source>From the Page&apos;s Text</source>
        <translation>Aus dem Text der Seite</translation>
    </message>
</context>
<context>
    <name>mrk::NxExportActions</name>
    <message>
        <source>PAGE XML 2019...</source>
        <translation>PAGE XML 2019 ...</translation>
    </message>
    <message>
        <source>Export the page as a PAGE XML 2019 file</source>
        <translation>Die Seite als PAGE-XML-2019-Datei exportieren</translation>
    </message>
    <message>
        <source>ALTO 4.4...</source>
        <translation>ALTO 4.4 ...</translation>
    </message>
    <message>
        <source>Export the page as an ALTO 4.4 file</source>
        <translation>Die Seite als ALTO-4.4-Datei exportieren</translation>
    </message>
    <message>
        <source>There is no page to export.</source>
        <translation>Es gibt keine Seite zum Exportieren.</translation>
    </message>
    <message>
        <source>%1 holds the page&apos;s ground truth and is not overwritten by an export.</source>
        <translation>%1 enthält die Ground Truth der Seite und wird von einem Export nicht überschrieben.</translation>
    </message>
    <message>
        <source>Export as ALTO 4.4</source>
        <translation>Als ALTO 4.4 exportieren</translation>
    </message>
    <message>
        <source>Export as PAGE XML 2019</source>
        <translation>Als PAGE XML 2019 exportieren</translation>
    </message>
    <message>
        <source>XML files (*.xml)</source>
        <translation>XML-Dateien (*.xml)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The page could not be exported: %1</source>
        <translation>Die Seite ließ sich nicht exportieren: %1</translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation>&amp;Exportieren</translation>
    </message>
</context>
<context>
    <name>mrk::NxGlobalAttrWidget</name>
    <message>
        <source>Form type</source>
        <translation>Formulartyp</translation>
    </message>
    <message>
        <source>The kind of archive document the page is, by the name of its German form</source>
        <translation>Die Art des Archivdokuments, das die Seite ist, nach dem Namen seines Formulars</translation>
    </message>
    <message>
        <source>Forget form type</source>
        <translation>Formulartyp vergessen</translation>
    </message>
    <message>
        <source>No form type chosen</source>
        <translation>Kein Formulartyp gewählt</translation>
    </message>
    <message>
        <source>&amp;Undefined</source>
        <translation>&amp;Unbestimmt</translation>
    </message>
    <message>
        <source>&amp;Void</source>
        <translation>Blank&amp;o</translation>
    </message>
    <message>
        <source>&amp;Checked</source>
        <translation>&amp;Kariert</translation>
    </message>
    <message>
        <source>&amp;Lined</source>
        <translation>&amp;Liniert</translation>
    </message>
    <message>
        <source>The paper is not known, or none of the others</source>
        <translation>Das Papier ist unbekannt oder keines der anderen</translation>
    </message>
    <message>
        <source>Plain paper, without printed lines or squares</source>
        <translation>Blankes Papier, ohne gedruckte Linien oder Kästchen</translation>
    </message>
    <message>
        <source>Squared paper, printed with a grid</source>
        <translation>Kariertes Papier, mit einem Gitter bedruckt</translation>
    </message>
    <message>
        <source>Lined paper, printed with lines to write on</source>
        <translation>Liniertes Papier, mit Schreiblinien bedruckt</translation>
    </message>
    <message>
        <source>Paper Type</source>
        <translation>Papiertyp</translation>
    </message>
    <message>
        <source>The sheet under the writing: plain, lined or squared</source>
        <translation>Das Blatt unter der Schrift: blanko, liniert oder kariert</translation>
    </message>
    <message>
        <source>Global Attributes</source>
        <translation>Seitenattribute</translation>
    </message>
    <message>
        <source>Form Type</source>
        <translation>Formulartyp</translation>
    </message>
    <message>
        <source>Forget Form Type</source>
        <translation>Formulartyp vergessen</translation>
    </message>
    <message>
        <source>A PAGE %1 file cannot hold a paper or form type</source>
        <translation>Eine PAGE-%1-Datei kann keinen Papier- oder Formulartyp aufnehmen</translation>
    </message>
    <message>
        <source>Paper Type (not in PAGE %1)</source>
        <translation>Papiertyp (nicht in PAGE %1)</translation>
    </message>
</context>
<context>
    <name>mrk::NxImageLoader</name>
    <message>
        <source>cannot be read</source>
        <translation>nicht lesbar</translation>
    </message>
    <message>
        <source>%1
 does not contain any image</source>
        <translation>%1
 enthält kein Bild</translation>
    </message>
    <message>
        <source>You have reached the beginning</source>
        <translation>Sie sind am Anfang angekommen</translation>
    </message>
    <message>
        <source>You have reached the end</source>
        <translation>Sie sind am Ende angekommen</translation>
    </message>
    <message>
        <source>Sorry, the file: %1 does not exist...</source>
        <translation>Leider gibt es die Datei %1 nicht ...</translation>
    </message>
    <message>
        <source>Sorry, you are not allowed to read: %1</source>
        <translation>Leider dürfen Sie %1 nicht lesen</translation>
    </message>
    <message>
        <source>loading...</source>
        <translation>lädt ...</translation>
    </message>
    <message>
        <source>saving...</source>
        <translation>speichert ...</translation>
    </message>
    <message>
        <source>Sorry, I could not save: %1</source>
        <translation>Leider konnte ich %1 nicht speichern</translation>
    </message>
    <message>
        <source>Sorry, I could not load: %1</source>
        <translation>Leider konnte ich %1 nicht laden</translation>
    </message>
</context>
<context>
    <name>mrk::NxLoader</name>
    <message>
        <source>The PAGE file %1 has %2 element(s) whose outline cannot be read: a coordinate is not a number or lies far outside any page.
The page opens without them.</source>
        <translation>Die PAGE-Datei %1 hat %2 Element(e), deren Umriss nicht gelesen werden kann: eine Koordinate ist keine Zahl oder liegt weit außerhalb jeder Seite.
Die Seite öffnet sich ohne sie.</translation>
    </message>
    <message>
        <source>Sorry, I could not load: %1</source>
        <translation>Leider konnte ich %1 nicht laden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>it could not be read</source>
        <translation>sie konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>The ground truth file %1 could not be read: %2.</source>
        <translation>Die Ground-Truth-Datei %1 konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The page cannot be saved there while it is not a file.</source>
        <translation>Die Seite kann dort nicht gespeichert werden, solange das keine Datei ist.</translation>
    </message>
    <message>
        <source>The page cannot be saved over it while it cannot be read.</source>
        <translation>Die Seite kann nicht darüber gespeichert werden, solange sie sich nicht lesen lässt.</translation>
    </message>
    <message>
        <source>When the page is saved, it takes the place of the empty file.</source>
        <translation>Beim Speichern tritt die Seite an die Stelle der leeren Datei.</translation>
    </message>
    <message>
        <source>When the page is saved, the file is first kept as %1.</source>
        <translation>Beim Speichern wird die Datei zuerst als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>The page opens without the regions of that file.</source>
        <translation>Die Seite öffnet sich ohne die Bereiche dieser Datei.</translation>
    </message>
    <message>
        <source>The PAGE file %1 could not be read (%2).
The page opens without it; saving will not touch it.</source>
        <translation>Die PAGE-Datei %1 konnte nicht gelesen werden (%2).
Die Seite öffnet sich ohne sie; Speichern rührt sie nicht an.</translation>
    </message>
    <message>
        <source>The ground truth file %1; it was kept as %2</source>
        <translation>Die Ground-Truth-Datei %1; sie wurde als %2 aufbewahrt</translation>
    </message>
    <message>
        <source>The ground truth file was a link to %1; the page is now stored in a file of its own beside the image</source>
        <translation>Die Ground-Truth-Datei war ein Verweis auf %1; die Seite liegt jetzt in einer eigenen Datei neben dem Bild</translation>
    </message>
    <message>
        <source>The ground truth could not be written to %1</source>
        <translation>Die Ground Truth ließ sich nicht nach %1 schreiben</translation>
    </message>
    <message>
        <source>It was saved to %1 instead.</source>
        <translation>Sie wurde stattdessen in %1 gespeichert.</translation>
    </message>
    <message>
        <source>No recovery copy could be written either: the page is kept only on screen.</source>
        <translation>Auch eine Wiederherstellungskopie ließ sich nicht schreiben: Die Seite ist nur noch auf dem Bildschirm.</translation>
    </message>
    <message>
        <source>The ground truth could not be written to %1 (%2).
The file is unchanged; the changes are still on screen.</source>
        <translation>Die Ground Truth ließ sich nicht nach %1 schreiben (%2).
Die Datei ist unverändert; die Änderungen sind noch auf dem Bildschirm.</translation>
    </message>
    <message>
        <source>Region %1</source>
        <translation>Bereich %1</translation>
    </message>
    <message>
        <source>A block region</source>
        <translation>Ein Blockbereich</translation>
    </message>
    <message>
        <source>The page region</source>
        <translation>Der Seitenbereich</translation>
    </message>
    <message>
        <source>The text lines</source>
        <translation>Die Textzeilen</translation>
    </message>
    <message>
        <source>Regions far outside the image (%1 x %2): %3</source>
        <translation>Bereiche weit außerhalb des Bildes (%1 x %2): %3</translation>
    </message>
    <message>
        <source>; and %1 more</source>
        <translation>; und %1 weitere</translation>
    </message>
    <message>
        <source>The ground truth file %1 holds coordinates that cannot be right:</source>
        <translation>Die Ground-Truth-Datei %1 enthält Koordinaten, die nicht stimmen können:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>Values that are not numbers or lie far outside any page are left out of the page.</source>
        <translation>Werte, die keine Zahlen sind oder weit außerhalb jeder Seite liegen, werden nicht in die Seite übernommen.</translation>
    </message>
    <message>
        <source>The OCR file %1 could not be read (%2).
The page opens without it; saving will not touch it.</source>
        <translation>Die OCR-Datei %1 ließ sich nicht lesen (%2).
Die Seite öffnet sich ohne sie; beim Speichern bleibt sie unberührt.</translation>
    </message>
    <message>
        <source>The workspace file %1 could not be read (%2)</source>
        <translation>Die Arbeitsbereichsdatei %1 konnte nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>The workspace %1 lists no page image that can be opened</source>
        <translation>Der Arbeitsbereich %1 nennt kein Seitenbild, das sich öffnen lässt</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Abgelehnt: %1</translation>
    </message>
</context>
<context>
    <name>mrk::NxLocalAttrWidget</name>
    <message>
        <source>&amp;Printed</source>
        <translation>Gedruckt (&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Manuscript</source>
        <translation>&amp;Manuskript</translation>
    </message>
    <message>
        <source>&amp;Signature</source>
        <translation>&amp;Signatur</translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation>B&amp;ild</translation>
    </message>
    <message>
        <source>&amp;Other</source>
        <translation>S&amp;onstiges</translation>
    </message>
    <message>
        <source>&amp;Registration number</source>
        <translation>&amp;Registriernummer</translation>
    </message>
    <message>
        <source>&amp;Table</source>
        <translation>&amp;Tabelle</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>The content type a region gets when it is drawn: the one given last on this page</source>
        <translation>Der Inhaltstyp, den ein Bereich beim Zeichnen bekommt: der zuletzt auf dieser Seite vergebene</translation>
    </message>
    <message>
        <source>Local Attributes</source>
        <translation>Bereichsattribute</translation>
    </message>
    <message>
        <source>no type</source>
        <translation>kein Typ</translation>
    </message>
    <message>
        <source>New regions: %1</source>
        <translation>Neue Bereiche: %1</translation>
    </message>
    <message>
        <source>Content Type</source>
        <translation>Inhaltstyp</translation>
    </message>
    <message>
        <source>Table Flag</source>
        <translation>Tabellenmarkierung</translation>
    </message>
</context>
<context>
    <name>mrk::NxPageDocument</name>
    <message>
        <source>unknown cause</source>
        <translation>unbekannte Ursache</translation>
    </message>
</context>
<context>
    <name>mrk::NxPageSession</name>
    <message>
        <source>%1 still has this page open: it stays read-only here</source>
        <translation>%1 hat diese Seite noch offen: Sie bleibt hier schreibgeschützt</translation>
    </message>
    <message>
        <source>The page was changed by its last editor; it is read again</source>
        <translation>Die Seite wurde von ihrem letzten Bearbeiter geändert; sie wird neu gelesen</translation>
    </message>
    <message>
        <source>%1 has this page open: it is read-only here until they leave it (File &gt; Make Page Editable)</source>
        <translation>%1 hat diese Seite offen: Sie ist hier schreibgeschützt, bis sie verlassen wird (Datei &gt; Seite bearbeitbar machen)</translation>
    </message>
    <message>
        <source>Restored %1 unsaved edits from %2</source>
        <translation>%1 ungespeicherte Änderungen vom %2 wiederhergestellt</translation>
    </message>
    <message>
        <source>Unsaved edits of an earlier session do not fit this page&apos;s file, which has changed since; they were kept in %1</source>
        <translation>Ungespeicherte Änderungen einer früheren Sitzung passen nicht zur Datei dieser Seite, die sich seitdem geändert hat; sie wurden in %1 aufbewahrt</translation>
    </message>
    <message>
        <source>This picture has no file to keep its ground truth beside.</source>
        <translation>Dieses Bild hat keine Datei, neben der seine Ground Truth liegen könnte.</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 ließ sich nicht speichern: %2</translation>
    </message>
    <message>
        <source>unknown cause</source>
        <translation>unbekannte Ursache</translation>
    </message>
    <message>
        <source>Restored %1 unsaved edits from %2; %3 more could not be matched to this page&apos;s regions and were not applied; the journal was kept in %4</source>
        <translation>%1 ungespeicherte Änderungen vom %2 wiederhergestellt; %3 weitere passten zu keinem Bereich dieser Seite und wurden nicht angewandt; das Journal wurde in %4 aufbewahrt</translation>
    </message>
    <message>
        <source>Unsaved edits of an earlier session could not be matched to this page&apos;s regions and were not applied; they were kept in %1</source>
        <translation>Ungespeicherte Änderungen einer früheren Sitzung passten zu keinem Bereich dieser Seite und wurden nicht angewandt; sie wurden in %1 aufbewahrt</translation>
    </message>
    <message>
        <source>This page is read-only here: %1 has it open (File &gt; Make Page Editable)</source>
        <translation>Diese Seite ist hier schreibgeschützt: %1 hat sie offen (Datei &gt; Seite bearbeitbar machen)</translation>
    </message>
    <message>
        <source>Nothing was saved: %1 has this page open, it is read-only here</source>
        <translation>Nichts gespeichert: %1 hat diese Seite offen, sie ist hier schreibgeschützt</translation>
    </message>
</context>
<context>
    <name>mrk::NxRecentNotesDialog</name>
    <message>
        <source>Recent Notes</source>
        <translation>Letzte Hinweise</translation>
    </message>
    <message>
        <source>No notes yet.</source>
        <translation>Noch keine Hinweise.</translation>
    </message>
</context>
<context>
    <name>mrk::NxReferenceTextActions</name>
    <message>
        <source>Reference &amp;Texts...</source>
        <translation>Referenz&amp;texte ...</translation>
    </message>
    <message>
        <source>Choose the folder of the reference texts of this page&apos;s folder</source>
        <translation>Den Ordner der Referenztexte für den Ordner dieser Seite wählen</translation>
    </message>
    <message>
        <source>Reference Texts</source>
        <translation>Referenztexte</translation>
    </message>
    <message>
        <source>Open a page first: the texts are chosen for the folder of its images.</source>
        <translation>Zuerst eine Seite öffnen: Die Texte werden für den Ordner ihrer Bilder gewählt.</translation>
    </message>
    <message>
        <source>The pages of %1 take their texts from %2.</source>
        <translation>Die Seiten von %1 nehmen ihre Texte aus %2.</translation>
    </message>
    <message>
        <source>Choose Another Folder...</source>
        <translation>Anderen Ordner wählen ...</translation>
    </message>
    <message>
        <source>Forget It</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>Reference texts for the pages of %1</source>
        <translation>Referenztexte für die Seiten von %1</translation>
    </message>
</context>
<context>
    <name>mrk::NxReferenceTextPane</name>
    <message>
        <source>Reference Text</source>
        <translation>Referenztext</translation>
    </message>
    <message>
        <source>Source: none</source>
        <translation>Quelle: keine</translation>
    </message>
    <message>
        <source>Source: %1</source>
        <translation>Quelle: %1</translation>
    </message>
    <message>
        <source> ... and %1 more words</source>
        <translation> ... und %1 weitere Wörter</translation>
    </message>
    <message>
        <source>Transcription</source>
        <translation>Transkription</translation>
    </message>
</context>
<context>
    <name>mrk::NxRegionList</name>
    <message>
        <source>Sort by reading order</source>
        <translation>Nach Lesereihenfolge sortieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Order the regions as they are read: top to bottom along the text lines (or by rows), left to right within a row</source>
        <translation>Die Bereiche so ordnen, wie sie gelesen werden: von oben nach unten entlang der Textzeilen (oder nach Reihen), innerhalb einer Reihe von links nach rechts</translation>
    </message>
    <message>
        <source>Delete the picked region or text line</source>
        <translation>Den gewählten Bereich oder die gewählte Textzeile löschen</translation>
    </message>
    <message>
        <source>Regions</source>
        <translation>Bereiche</translation>
    </message>
    <message>
        <source>Sort by Reading Order</source>
        <translation>Nach Lesereihenfolge sortieren</translation>
    </message>
</context>
<context>
    <name>mrk::NxRegionListModel</name>
    <message>
        <source>table</source>
        <translation>Tabelle</translation>
    </message>
    <message>
        <source>%1, table</source>
        <translation>%1, Tabelle</translation>
    </message>
    <message>
        <source>Region %1</source>
        <translation>Bereich %1</translation>
    </message>
    <message>
        <source>L%1</source>
        <translation>Z%1</translation>
    </message>
    <message>
        <source>text line</source>
        <translation>Textzeile</translation>
    </message>
    <message>
        <source>y %1</source>
        <translation>y %1</translation>
    </message>
    <message>
        <source>Text line %1</source>
        <translation>Textzeile %1</translation>
    </message>
    <message>
        <source>#</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
</context>
<context>
    <name>mrk::NxSplashScreen</name>
    <message>
        <source>Word and region ground truth
for scanned document pages
</source>
        <translation>Ground Truth von Wörtern und Bereichen
gescannter Dokumentseiten
</translation>
    </message>
    <message>
        <source>Built with Qt, TinyXML and OpenCV
</source>
        <translation>Gebaut mit Qt, TinyXML und OpenCV
</translation>
    </message>
    <message>
        <source>Press [ESC] to exit
</source>
        <translation>[Esc] schließt
</translation>
    </message>
</context>
<context>
    <name>mrk::NxViewPortGt</name>
    <message>
        <source>Glyphmark</source>
        <translation>Glyphmark</translation>
    </message>
    <message>
        <source>The page has unsaved changes. Save them before reloading?</source>
        <translation>Die Seite hat ungespeicherte Änderungen. Vor dem Neuladen speichern?</translation>
    </message>
    <message>
        <source>The page&apos;s reference text was read again.</source>
        <translation>Der Referenztext der Seite wurde neu gelesen.</translation>
    </message>
    <message>
        <source>Unsaved edits are not protected: %1</source>
        <translation>Ungespeicherte Änderungen sind nicht geschützt: %1</translation>
    </message>
</context>
<context>
    <name>mrk::NxWordSearch</name>
    <message>
        <source>Finding words: %1 %</source>
        <translation>Wörter werden gesucht: %1 %</translation>
    </message>
    <message>
        <source>Finding words...</source>
        <translation>Wörter werden gesucht ...</translation>
    </message>
    <message>
        <source>Finding words cancelled</source>
        <translation>Wörtersuche abgebrochen</translation>
    </message>
    <message>
        <source>No words found: %1</source>
        <translation>Keine Wörter gefunden: %1</translation>
    </message>
    <message>
        <source>No words found on the page</source>
        <translation>Keine Wörter auf der Seite gefunden</translation>
    </message>
    <message>
        <source>The page has all the words found</source>
        <translation>Die Seite hat alle gefundenen Wörter</translation>
    </message>
    <message>
        <source>%1 words proposed, %2 unsure: Return accepts, Shift+Return accepts every confident one, Delete rejects, Tab walks</source>
        <translation>%1 Wörter vorgeschlagen, %2 unsicher: Eingabe nimmt an, Umschalt+Eingabe nimmt alle sicheren an, Entf lehnt ab, Tab geht weiter</translation>
    </message>
</context>
<context>
    <name>mrk::NxWordWalk</name>
    <message>
        <source>Region %1 reads &quot;%2&quot;, but %3 has only %4 words: none is left for it.</source>
        <translation>Bereich %1 lautet „%2“, aber %3 hat nur %4 Wörter: Für ihn ist keines mehr übrig.</translation>
    </message>
    <message>
        <source>Region %1 reads &quot;%2&quot;, but %3 has word %4, &quot;%5&quot;, split across two lines here and expects its part &quot;%6&quot;.</source>
        <translation>Bereich %1 lautet „%2“, aber %3 hat hier Wort %4, „%5“, über zwei Zeilen getrennt und erwartet seinen Teil „%6“.</translation>
    </message>
    <message>
        <source>Region %1 reads &quot;%2&quot; and region %3 &quot;%4&quot;: word %5 of %6, &quot;%7&quot;, split across two lines. Press Insert on region %1 to mark the split.</source>
        <translation>Bereich %1 lautet „%2“ und Bereich %3 „%4“: Wort %5 von %6, „%7“, über zwei Zeilen getrennt. Einfg auf Bereich %1 markiert die Trennung.</translation>
    </message>
    <message>
        <source>Region %1 reads &quot;%2&quot;, but word %3 of %4 is &quot;%5&quot;.</source>
        <translation>Bereich %1 lautet „%2“, aber Wort %3 von %4 ist „%5“.</translation>
    </message>
    <message>
        <source>one word</source>
        <translation>ein Wort</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 Wörter</translation>
    </message>
    <message>
        <source>The text has &quot;%1&quot; %2 later: a region may be missing before it, or the regions are out of reading order (see the region list).</source>
        <translation>Der Text hat „%1“ %2 später: Vielleicht fehlt davor ein Bereich, oder die Bereiche stehen nicht in Lesereihenfolge (siehe die Bereichsliste).</translation>
    </message>
    <message>
        <source>The text had &quot;%1&quot; %2 before: a word may be drawn twice, or the regions are out of reading order (see the region list).</source>
        <translation>Der Text hatte „%1“ %2 vorher: Vielleicht ist ein Wort doppelt gezeichnet, oder die Bereiche stehen nicht in Lesereihenfolge (siehe die Bereichsliste).</translation>
    </message>
</context>
<context>
    <name>mrk::NxWorkspaceGroupActions</name>
    <message>
        <source>&amp;Workspace File Group...</source>
        <translation>&amp;Arbeitsbereich-Dateigruppe ...</translation>
    </message>
    <message>
        <source>Choose the PAGE file group of the OCR-D workspace that its pages are read from and saved into</source>
        <translation>Die PAGE-Dateigruppe des OCR-D-Arbeitsbereichs wählen, aus der seine Seiten gelesen und in die sie gespeichert werden</translation>
    </message>
    <message>
        <source>Workspace File Group</source>
        <translation>Arbeitsbereich-Dateigruppe</translation>
    </message>
    <message>
        <source>The page on screen is not part of an OCR-D workspace: there is no mets.xml beside it or in the folder above.</source>
        <translation>Die angezeigte Seite gehört zu keinem OCR-D-Arbeitsbereich: Neben ihr und im Ordner darüber liegt keine mets.xml.</translation>
    </message>
    <message>
        <source>The workspace %1 has no PAGE file group.</source>
        <translation>Der Arbeitsbereich %1 hat keine PAGE-Dateigruppe.</translation>
    </message>
    <message>
        <source>The workspace file %1 could not be read (%2).</source>
        <translation>Die Arbeitsbereichsdatei %1 konnte nicht gelesen werden (%2).</translation>
    </message>
    <message>
        <source>The pages of %1 are read from and saved into the PAGE files of:</source>
        <translation>Die Seiten von %1 werden aus den PAGE-Dateien dieser Gruppe gelesen und in sie gespeichert:</translation>
    </message>
    <message>
        <source>%1 (the default: the newest ground truth or PAGE group)</source>
        <translation>%1 (die Vorgabe: die neueste Ground-Truth- oder PAGE-Gruppe)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
</context>
</TS>
