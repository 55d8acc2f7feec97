#pragma once
// Shows where an XML text in an editor is broken.

#include "platform/xml/QvXml.h"

class QTextEdit;

// ShowXmlParseError, then the failing source text is found in the editor and selected, the
// editor takes the focus and scrolls so that the selected line is the third one visible.
void ShowXmlParseErrorAt(const QvXml::ParseError& error, QTextEdit* editor);
