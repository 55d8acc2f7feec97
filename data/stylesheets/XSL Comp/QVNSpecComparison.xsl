<?xml version="1.0" encoding="UTF-8"?>
<!-- The profile document of a comparison as an HTML page: every header and element value beside
     the comparison profile's value where a Differences element records one. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <html>
      <head>
        <title>Comparison: <xsl:value-of select="Specification/@SpecName"/></title>
        <style>
          body { font-family: sans-serif; font-size: 10pt; }
          table { border-collapse: collapse; margin-bottom: 1em; }
          th, td { border: 1px solid #999; padding: 2px 4px; text-align: left; vertical-align: top; }
          th { background: #dde; }
          .differs { background: #fdd; }
          .other { color: #a00; }
        </style>
      </head>
      <body>
        <xsl:apply-templates select="Specification"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="Specification">
    <h1>Comparison: <xsl:value-of select="@SpecName"/></h1>
    <h2>Profile</h2>
    <xsl:call-template name="attributes"><xsl:with-param name="element" select="."/></xsl:call-template>
    <h2>Conformance</h2>
    <xsl:call-template name="attributes"><xsl:with-param name="element" select="Conformance"/></xsl:call-template>
    <xsl:apply-templates select="Message"/>
  </xsl:template>

  <!-- One row per attribute: its value and, when the element's Differences names it, the other one. -->
  <xsl:template name="attributes">
    <xsl:param name="element"/>
    <table>
      <tr><th>Attribute</th><th>Value</th><th>Comparison value</th></tr>
      <xsl:for-each select="$element/@*">
        <xsl:variable name="name" select="name()"/>
        <xsl:variable name="other" select="$element/Differences/@*[name() = $name]"/>
        <tr>
          <xsl:if test="$other"><xsl:attribute name="class">differs</xsl:attribute></xsl:if>
          <td><xsl:value-of select="$name"/></td>
          <td><xsl:value-of select="."/></td>
          <td class="other"><xsl:value-of select="$other"/></td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="Message">
    <h2>Message <xsl:value-of select="@MsgType"/>^<xsl:value-of select="@EventType"/></h2>
    <xsl:if test="Differences">
      <p class="differs">
        <xsl:for-each select="Differences/@*"><xsl:value-of select="name()"/>: <xsl:value-of select="."/>; </xsl:for-each>
      </p>
    </xsl:if>
    <table>
      <tr><th>Element</th><th>Name</th><th>Usage</th><th>Card.</th><th>Data type</th><th>Length</th>
          <th>Table</th><th>Differences</th></tr>
      <xsl:apply-templates select="SegGroup|Segment" mode="row"/>
    </table>
  </xsl:template>

  <xsl:template match="SegGroup|Segment|Field|Component|SubComponent" mode="row">
    <xsl:variable name="level" select="count(ancestor::SegGroup|ancestor::Segment|ancestor::Field|ancestor::Component)"/>
    <tr>
      <xsl:if test="Differences"><xsl:attribute name="class">differs</xsl:attribute></xsl:if>
      <td><xsl:value-of select="name()"/></td>
      <td style="padding-left: {$level * 12 + 4}px"><xsl:value-of select="@Name"/></td>
      <td><xsl:value-of select="@Optionality"/></td>
      <td><xsl:value-of select="@Min"/>..<xsl:value-of select="@Max"/></td>
      <td><xsl:value-of select="@Datatype"/></td>
      <td><xsl:value-of select="@Length"/></td>
      <td><xsl:value-of select="@Table"/></td>
      <td class="other">
        <xsl:for-each select="Differences/@*"><xsl:value-of select="name()"/>: <xsl:value-of select="."/><br/></xsl:for-each>
      </td>
    </tr>
    <xsl:apply-templates select="SegGroup|Segment|Field|Component|SubComponent" mode="row"/>
  </xsl:template>
</xsl:stylesheet>
