#pragma once
// Validation of profile XML (the profile document) and message XML (an HL7 v2 XML message), held
// as lines, against a DTD or an XML schema ("*.xsd", without case) the caller chose. The result is
// shown to the user through the prompter by these routines; the return value and the failure are
// for callers that also point at the failing text. Nothing named by the document (an external DTD
// or entity) is ever read: only the chosen file is.

#include "platform/xml/QvXml.h"

#include <QString>
#include <QStringList>

#include <functional>

// Shows a failure; ShowXmlParseError by default, an editor's caller selects the failing text too.
using QvShowXmlError = std::function<void(const QvXml::ParseError&)>;

// DTD: the document gets a DOCTYPE naming its own root (none when it has one) and is validated
// against path; "Validation Success" when reportSuccess. Schema: silent on success. The failure's
// line counts the caller's lines, not an inserted DOCTYPE.
bool ValidateProfileXml(const QStringList& lines, const QString& path, bool reportSuccess,
                        QvXml::ParseError* failure = nullptr);
// As ValidateProfileXml with the root name from the second line; the schema branch reports
// "Validation Success" always.
bool ValidateMessageXml(const QStringList& lines, const QString& path, bool reportSuccess,
                        const QvShowXmlError& showError = {}, QvXml::ParseError* failure = nullptr);
// The schema branches.
bool ValidateXmlAgainstXsd(const QStringList& lines, const QString& path, QvXml::ParseError* failure = nullptr);
bool ValidateMessageXmlAgainstXsd(const QStringList& lines, const QString& path, const QvShowXmlError& showError = {},
                                  QvXml::ParseError* failure = nullptr);

namespace QvXmlValidation {

// The name of the root element: the first line that opens an element, from its second character
// up to a blank, "/" or ">"; empty when no line opens one.
QString rootName(const QStringList& lines);
// The root name of message XML by its second line: from its second character up to the first
// blank, or, without a blank, the line without its first and last character.
QString messageRootName(const QStringList& lines);

}  // namespace QvXmlValidation
