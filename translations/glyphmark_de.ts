<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>NxDirViewerGt</name>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="144"/>
        <source>&amp;Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="146"/>
        <source>select rectangle tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="149"/>
        <source>P&amp;olygon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="151"/>
        <source>select polygon tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="163"/>
        <source>Check &amp;Words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="165"/>
        <source>Check the page&apos;s words against its reference text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="169"/>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="171"/>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="174"/>
        <source>Save &amp;Ground Truth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="176"/>
        <source>Save the page&apos;s regions and attributes now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="177"/>
        <source>Make Page &amp;Editable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="178"/>
        <source>Edit a page that another annotator had open, once they have left it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="181"/>
        <source>&amp;Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="183"/>
        <source>Print the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="322"/>
        <source> (read-only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="380"/>
        <source>Glyphmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="381"/>
        <source>The ground truth could not be saved. Your changes are still here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="383"/>
        <source>&amp;Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="384"/>
        <source>Save a &amp;copy as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="385"/>
        <source>&amp;Discard changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="396"/>
        <source>Save a Copy of the Ground Truth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewerGt.cpp" line="397"/>
        <source>Ground truth (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxExportActions</name>
    <message>
        <location filename="../app/NxExportActions.cpp" line="20"/>
        <source>&amp;Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="21"/>
        <source>PAGE XML 2019...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="22"/>
        <source>Export the page as a PAGE XML 2019 file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="23"/>
        <source>ALTO 4.4...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="24"/>
        <source>Export the page as an ALTO 4.4 file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="41"/>
        <source>There is no page to export.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="47"/>
        <source>%1 holds the page&apos;s ground truth and is not overwritten by an export.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="54"/>
        <source>Export as ALTO 4.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="54"/>
        <source>Export as PAGE XML 2019</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="55"/>
        <source>XML files (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="60"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxExportActions.cpp" line="60"/>
        <source>The page could not be exported: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxGlobalAttrWidget</name>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="42"/>
        <source>Form type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="73"/>
        <source>Forget form type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="92"/>
        <source>&amp;Undefined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="92"/>
        <source>&amp;Void</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="92"/>
        <source>&amp;Checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="92"/>
        <source>&amp;Lined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="100"/>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="207"/>
        <source>Paper Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="113"/>
        <source>Global Attributes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="216"/>
        <source>Form Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxGlobalAttrWidget.cpp" line="224"/>
        <source>Forget Form Type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxLocalAttrWidget</name>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="32"/>
        <source>&amp;Printed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="32"/>
        <source>&amp;Manuscript</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="33"/>
        <source>&amp;Signature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="33"/>
        <source>&amp;Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="34"/>
        <source>&amp;Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="35"/>
        <source>&amp;Registration number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="50"/>
        <source>&amp;Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="53"/>
        <source>Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="64"/>
        <source>The content type a region gets when it is drawn: the one given last on this page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="71"/>
        <source>Local Attributes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="132"/>
        <source>no type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="133"/>
        <source>New regions: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="169"/>
        <source>Content Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxLocalAttrWidget.cpp" line="183"/>
        <source>Table Flag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxRegionList</name>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="281"/>
        <source>Sort by reading order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="282"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="295"/>
        <source>Order the regions as they are read: top to bottom along the text lines (or by rows), left to right within a row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="298"/>
        <source>Delete the picked region or text line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="302"/>
        <source>Regions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="410"/>
        <source>Sort by Reading Order</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxRegionListModel</name>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="95"/>
        <source>table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="95"/>
        <source>%1, table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="107"/>
        <source>Region %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="118"/>
        <source>L%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="120"/>
        <source>text line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="122"/>
        <source>y %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="132"/>
        <source>Text line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="142"/>
        <source>#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="144"/>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../panels/NxRegionList.cpp" line="146"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxViewPort</name>
    <message>
        <location filename="../view/NxViewPort.cpp" line="596"/>
        <source>Print Document</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NxViewPortGt</name>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="272"/>
        <source>%1 still has this page open: it stays read-only here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="278"/>
        <source>The page was changed by its last editor; it is read again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="352"/>
        <source>Move Region</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="378"/>
        <source>Draw Polygon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="552"/>
        <source>%1 has this page open: it is read-only here until they leave it (File &gt; Make Page Editable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="565"/>
        <source>Restored %1 unsaved edits from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="570"/>
        <source>Unsaved edits of an earlier session do not fit this page&apos;s file, which has changed since; they were kept in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="659"/>
        <source>This picture has no file to keep its ground truth beside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="663"/>
        <location filename="../view/NxViewPortGt.cpp" line="682"/>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="684"/>
        <source>Could not save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="684"/>
        <source>unknown cause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="736"/>
        <source>Glyphmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="737"/>
        <source>The page has unsaved changes. Save them before reloading?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="937"/>
        <source>Draw Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1090"/>
        <source>Region %1 reads &quot;%2&quot;, but reference text %3 has only %4 words: none is left for it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1107"/>
        <source>Region %1 reads &quot;%2&quot;, but reference text %3 has word %4, &quot;%5&quot;, split across two lines here and expects its part &quot;%6&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1112"/>
        <source>Region %1 reads &quot;%2&quot; and region %3 &quot;%4&quot;: word %5 of reference text %6, &quot;%7&quot;, split across two lines. Press Insert on region %1 to mark the split.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1116"/>
        <source>Region %1 reads &quot;%2&quot;, but word %3 of reference text %4 is &quot;%5&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1119"/>
        <source>one word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1119"/>
        <source>%1 words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1123"/>
        <source>The text has &quot;%1&quot; %2 later: a region may be missing before it, or the regions are out of reading order (see the region list).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1130"/>
        <source>The text had &quot;%1&quot; %2 before: a word may be drawn twice, or the regions are out of reading order (see the region list).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1153"/>
        <source>The name of this page, &quot;%1&quot;, gives no reference text, so its words cannot be checked. A page is a copy of the text numbered between the last &quot;-&quot; and the last &quot;.&quot; of its name, minus one: page-1.png shows reference text 0, page-8.png text 7.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1171"/>
        <source>No region of this page has a text yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1180"/>
        <source>All %1 words match reference text %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1201"/>
        <source>Region %1 has no text yet: Return gives it one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1216"/>
        <source>Reference Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../view/NxViewPortGt.cpp" line="1358"/>
        <source>Transcription</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../document/NxPageCommand.cpp" line="227"/>
        <source>Undo %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../document/NxPageCommand.cpp" line="274"/>
        <source>Delete Region</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../document/NxPageCommand.cpp" line="287"/>
        <source>Region to Text Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../document/NxPageCommand.cpp" line="296"/>
        <source>Reorder Regions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../document/NxPageCommand.cpp" line="370"/>
        <source>Delete Text Line</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mrk::NxDirViewer</name>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="135"/>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="135"/>
        <source>Open an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="137"/>
        <source>Open &amp;Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="137"/>
        <source>Open a directory and load its first image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="139"/>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="139"/>
        <source>Save an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="141"/>
        <source>&amp;Reload File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="141"/>
        <source>Reload File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="148"/>
        <source>N&amp;ext File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="148"/>
        <source>Load next image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="153"/>
        <source>P&amp;revious File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="153"/>
        <source>Load previous file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="156"/>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="160"/>
        <source>9&amp;0° Clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="160"/>
        <source>rotate the image 90° clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="163"/>
        <source>&amp;90° Counter Clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="163"/>
        <source>rotate the image 90° counter clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="166"/>
        <source>180°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="166"/>
        <source>rotate the image by 180°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="169"/>
        <source>Hide &amp;Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="169"/>
        <source>hides the menu and shows it again on ALT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="171"/>
        <source>Hide &amp;Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="171"/>
        <source>Hide Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="173"/>
        <source>&amp;Reset Canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="173"/>
        <source>Shows the initial view (no zooming)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="176"/>
        <source>&amp;Show 100%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="176"/>
        <source>Shows the image at 100%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="179"/>
        <source>Zoom &amp;In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="179"/>
        <source>zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="181"/>
        <source>Zoom &amp;Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="181"/>
        <source>zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="183"/>
        <source>&amp;Hide Overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="183"/>
        <source>shows the overview or not</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="186"/>
        <source>Keep &amp;Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="187"/>
        <source>keeps the current zoom when a new image with the same dimensions is loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="189"/>
        <source>&amp;Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="189"/>
        <source>shows the image on the whole screen; Escape leaves it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="195"/>
        <source>&amp;Clean Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="195"/>
        <source>clean all settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="196"/>
        <source>&amp;Panning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="196"/>
        <source>select panning (V)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="202"/>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="202"/>
        <source>about</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="280"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="291"/>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="296"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="297"/>
        <source>&amp;Toolbars</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="311"/>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="316"/>
        <source>&amp;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="322"/>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="461"/>
        <source>Open Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="471"/>
        <source>Open an Image Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/NxDirViewer.cpp" line="493"/>
        <source>Save Image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
