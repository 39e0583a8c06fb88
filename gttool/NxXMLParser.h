#pragma once

// Ground-truth records and their XML files.

#include "gttool/NxXmlData.h"
#include "gttool/NxAttr.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxBaseXMLParser.h"
