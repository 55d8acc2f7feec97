<?xml version="1.0" encoding="UTF-8"?>
<!-- The profile document as an HTML page: the header, the conformance settings, every element by
     level with its attributes and notes, the diagrams and the code tables. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <html>
      <head>
        <title><xsl:value-of select="Specification/@SpecName"/></title>
        <style>
          body { font-family: sans-serif; font-size: 10pt; }
          table { border-collapse: collapse; margin-bottom: 1em; }
          th, td { border: 1px solid #999; padding: 2px 4px; text-align: left; vertical-align: top; }
          th { background: #dde; }
          .note { font-style: italic; }
          .SegGroup { background: #eef; font-weight: bold; }
          .Segment { background: #f4f4f4; font-weight: bold; }
        </style>
      </head>
      <body>
        <xsl:apply-templates select="Specification"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="Specification">
    <h1><xsl:value-of select="@SpecName"/></h1>
    <table>
      <tr><th>Organisation</th><td><xsl:value-of select="@OrgName"/></td></tr>
      <tr><th>HL7 version</th><td><xsl:value-of select="@HL7Version"/></td></tr>
      <tr><th>Profile version</th><td><xsl:value-of select="@SpecVersion"/></td></tr>
      <tr><th>Status</th><td><xsl:value-of select="@Status"/></td></tr>
      <tr><th>Conformance type</th><td><xsl:value-of select="@ConformanceType"/></td></tr>
      <tr><th>Role</th><td><xsl:value-of select="@Role"/></td></tr>
      <tr><th>HL7 OID</th><td><xsl:value-of select="@HL7OID"/></td></tr>
      <tr><th>Processing rule</th><td><xsl:value-of select="@ProcRule"/></td></tr>
    </table>
    <xsl:apply-templates select="ImpNote|HL7Definition|OtherNote|DesignNote|ReviewNote|MessageNote" mode="note"/>
    <xsl:apply-templates select="UseCase"/>
    <xsl:apply-templates select="Conformance"/>
    <xsl:apply-templates select="Encodings"/>
    <xsl:apply-templates select="Message"/>
    <xsl:apply-templates select="Diagrams"/>
    <xsl:apply-templates select="hl7tables"/>
  </xsl:template>

  <xsl:template match="*" mode="note">
    <div class="note">
      <b><xsl:value-of select="name()"/>: </b>
      <xsl:for-each select="Paragraph"><p><xsl:value-of select="."/></p></xsl:for-each>
    </div>
  </xsl:template>

  <xsl:template match="UseCase">
    <xsl:if test="*">
      <h2>Use case</h2>
      <table>
        <tr><th>Kind</th><th>Name</th><th>Value</th></tr>
        <xsl:for-each select="*">
          <tr><td><xsl:value-of select="name()"/></td><td><xsl:value-of select="@Name"/></td>
              <td><xsl:value-of select="@Value"/></td></tr>
        </xsl:for-each>
      </table>
    </xsl:if>
  </xsl:template>

  <xsl:template match="Conformance">
    <h2>Conformance</h2>
    <table>
      <tr><th>Accept acknowledgement</th><td><xsl:value-of select="@AccAck"/></td></tr>
      <tr><th>Application acknowledgement</th><td><xsl:value-of select="@AppAck"/></td></tr>
      <tr><th>Acknowledgement mode</th><td><xsl:value-of select="@MsgAckMode"/></td></tr>
      <tr><th>Static identifier</th><td><xsl:value-of select="@StaticID"/></td></tr>
      <tr><th>Dynamic identifier</th><td><xsl:value-of select="@DynamicID"/></td></tr>
      <tr><th>Query status</th><td><xsl:value-of select="@QueryStatus"/></td></tr>
      <tr><th>Query mode</th><td><xsl:value-of select="@QueryMode"/></td></tr>
    </table>
    <xsl:if test="UsageExtensions/UsageExt">
      <table>
        <tr><th>Usage code</th><th>Description</th></tr>
        <xsl:for-each select="UsageExtensions/UsageExt">
          <tr><td><xsl:value-of select="@Code"/></td><td><xsl:value-of select="@Description"/></td></tr>
        </xsl:for-each>
      </table>
    </xsl:if>
  </xsl:template>

  <xsl:template match="Encodings">
    <p><b>Encodings: </b>
      <xsl:for-each select="Encoding"><xsl:value-of select="."/><xsl:if test="position() != last()">, </xsl:if></xsl:for-each>
    </p>
  </xsl:template>

  <xsl:template match="Message">
    <h2>Message <xsl:value-of select="@MsgType"/>^<xsl:value-of select="@EventType"/>
      <xsl:if test="@OrderControl">^<xsl:value-of select="@OrderControl"/></xsl:if></h2>
    <p><xsl:value-of select="@EventDesc"/> (<xsl:value-of select="@MsgStructID"/>)</p>
    <p><xsl:value-of select="@Structure"/></p>
    <table>
      <tr><th>Level</th><th>Element</th><th>Name</th><th>Sequence</th><th>Usage</th><th>Card.</th>
          <th>Data type</th><th>Length</th><th>Table</th><th>Notes</th></tr>
      <xsl:apply-templates select="SegGroup|Segment" mode="row"/>
    </table>
  </xsl:template>

  <xsl:template match="SegGroup|Segment|Field|Component|SubComponent" mode="row">
    <xsl:variable name="level" select="count(ancestor::SegGroup|ancestor::Segment|ancestor::Field|ancestor::Component)"/>
    <tr class="{name()}">
      <td><xsl:value-of select="$level + 1"/></td>
      <td><xsl:value-of select="name()"/></td>
      <td style="padding-left: {$level * 12 + 4}px"><xsl:value-of select="@Name"/>
        <xsl:if test="@LongName != ''"> (<xsl:value-of select="@LongName"/>)</xsl:if>
        <xsl:if test="@Description != '' and @Description != @Name"> - <xsl:value-of select="@Description"/></xsl:if></td>
      <td><xsl:value-of select="@Sequence"/></td>
      <td><xsl:value-of select="@Optionality"/></td>
      <td><xsl:value-of select="@Min"/>..<xsl:value-of select="@Max"/></td>
      <td><xsl:value-of select="@Datatype"/></td>
      <td><xsl:value-of select="@Length"/></td>
      <td><xsl:value-of select="@Table"/></td>
      <td>
        <xsl:if test="@Predicate != ''"><p>Predicate: <xsl:value-of select="@Predicate"/></p></xsl:if>
        <xsl:if test="@ConstantValue"><p>Constant: <xsl:value-of select="@ConstantValue"/></p></xsl:if>
        <xsl:if test="DataValues/@ExValue != ''"><p>Example: <xsl:value-of select="DataValues/@ExValue"/></p></xsl:if>
        <xsl:for-each select="ImpNote|HL7Definition|ReviewNote|DesignNote|LongDescription|OtherNote|MessageNote">
          <p class="note"><b><xsl:value-of select="name()"/>: </b>
            <xsl:for-each select="Paragraph"><xsl:value-of select="."/><br/></xsl:for-each></p>
        </xsl:for-each>
      </td>
    </tr>
    <xsl:apply-templates select="SegGroup|Segment|Field|Component|SubComponent" mode="row"/>
  </xsl:template>

  <xsl:template match="Diagrams">
    <xsl:if test="Diagram">
      <h2>Diagrams</h2>
      <xsl:for-each select="Diagram">
        <h3><xsl:value-of select="@title"/></h3>
        <img src="{img/@src}" alt="{@title}"/>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>

  <xsl:template match="hl7tables">
    <xsl:if test="hl7table">
      <h2>Code tables</h2>
      <xsl:for-each select="hl7table">
        <h3><xsl:value-of select="@id"/> - <xsl:value-of select="@name"/></h3>
        <xsl:for-each select="Notes/para"><p class="note"><xsl:value-of select="."/></p></xsl:for-each>
        <table>
          <tr><th>Code</th><th>Description</th><th>Usage</th></tr>
          <xsl:for-each select="tableElement">
            <tr><td><xsl:value-of select="@code"/></td><td><xsl:value-of select="@description"/></td>
                <td><xsl:value-of select="@usage"/></td></tr>
          </xsl:for-each>
        </table>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
