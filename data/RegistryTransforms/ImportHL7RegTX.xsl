<?xml version="1.0" encoding="UTF-8"?>
<!-- A published HL7 v2.x XML conformance profile turned into the import's shape:
     Specification (header attributes; ImpNote, UseCase, Conformance, Encodings, then Message,
     whose children are the Segment and SegGroup elements with their Field, Component and
     SubComponent elements). An element's ImpNote comes first among its children and its DataValues
     last, because the import reads the note into the element just made and ends the chain at the
     values. An attribute missing from the source is left out, so the import's defaults apply. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="no"/>
  <xsl:strip-space elements="*"/>

  <!-- Comments before the root stay (the import skips them); any other root is copied by name
       alone, so the import can name what it found. -->
  <xsl:template match="/">
    <xsl:copy-of select="comment()[following-sibling::*]"/>
    <xsl:apply-templates select="*"/>
  </xsl:template>

  <xsl:template match="/*" priority="-1">
    <xsl:element name="{local-name()}"/>
  </xsl:template>

  <xsl:template match="/HL7v2xConformanceProfile">
    <xsl:variable name="static" select="HL7v2xStaticDef[1]"/>
    <Specification>
      <xsl:if test="MetaData/@Name"><xsl:attribute name="specname"><xsl:value-of select="MetaData/@Name"/></xsl:attribute></xsl:if>
      <xsl:if test="MetaData/@OrgName"><xsl:attribute name="orgname"><xsl:value-of select="MetaData/@OrgName"/></xsl:attribute></xsl:if>
      <xsl:if test="@HL7Version"><xsl:attribute name="HL7Version"><xsl:value-of select="@HL7Version"/></xsl:attribute></xsl:if>
      <xsl:if test="MetaData/@Version"><xsl:attribute name="specversion"><xsl:value-of select="MetaData/@Version"/></xsl:attribute></xsl:if>
      <xsl:if test="MetaData/@Status"><xsl:attribute name="status"><xsl:value-of select="MetaData/@Status"/></xsl:attribute></xsl:if>
      <xsl:if test="@ProfileType">
        <xsl:attribute name="conformancetype">
          <xsl:choose>
            <xsl:when test="@ProfileType = 'Implementation'">Implementable</xsl:when>
            <xsl:otherwise><xsl:value-of select="@ProfileType"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:if>
      <xsl:if test="$static/@Role"><xsl:attribute name="Role"><xsl:value-of select="$static/@Role"/></xsl:attribute></xsl:if>
      <xsl:if test="@Identifier"><xsl:attribute name="hl7oid"><xsl:value-of select="@Identifier"/></xsl:attribute></xsl:if>
      <xsl:if test="ImpNote | $static/ImpNote">
        <ImpNote>
          <xsl:for-each select="ImpNote | $static/ImpNote">
            <xsl:call-template name="paragraphs"><xsl:with-param name="text" select="string(.)"/></xsl:call-template>
          </xsl:for-each>
        </ImpNote>
      </xsl:if>
      <xsl:apply-templates select="UseCase"/>
      <xsl:apply-templates select="DynamicDef[1]"/>
      <xsl:apply-templates select="Encodings"/>
      <xsl:apply-templates select="$static"/>
    </Specification>
  </xsl:template>

  <!-- Each use-case item is a name=value line of its kind; an actor is named by its Name, the
       other items by their place among the items of their kind. -->
  <xsl:template match="UseCase">
    <UseCase>
      <xsl:for-each select="Actor | PreCondition | PostCondition | EventFlow | DerivedEvent">
        <xsl:variable name="kind">
          <xsl:choose>
            <xsl:when test="local-name() = 'DerivedEvent'">DerivativeEvent</xsl:when>
            <xsl:otherwise><xsl:value-of select="local-name()"/></xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:element name="{$kind}">
          <xsl:attribute name="name">
            <xsl:choose>
              <xsl:when test="@Name"><xsl:value-of select="@Name"/></xsl:when>
              <xsl:otherwise><xsl:value-of select="count(preceding-sibling::*[local-name() = local-name(current())]) + 1"/></xsl:otherwise>
            </xsl:choose>
          </xsl:attribute>
          <xsl:attribute name="value"><xsl:value-of select="normalize-space(.)"/></xsl:attribute>
        </xsl:element>
      </xsl:for-each>
    </UseCase>
  </xsl:template>

  <xsl:template match="DynamicDef">
    <xsl:variable name="static" select="../HL7v2xStaticDef[1]"/>
    <Conformance>
      <xsl:if test="@AccAck"><xsl:attribute name="accack"><xsl:value-of select="@AccAck"/></xsl:attribute></xsl:if>
      <xsl:if test="@AppAck"><xsl:attribute name="appack"><xsl:value-of select="@AppAck"/></xsl:attribute></xsl:if>
      <xsl:if test="@MsgAckMode"><xsl:attribute name="msgackmode"><xsl:value-of select="@MsgAckMode"/></xsl:attribute></xsl:if>
      <xsl:if test="$static/@MsgStructID"><xsl:attribute name="msgstructID"><xsl:value-of select="$static/@MsgStructID"/></xsl:attribute></xsl:if>
      <xsl:if test="@QueryMessageType"><xsl:attribute name="QueryStatus"><xsl:value-of select="@QueryMessageType"/></xsl:attribute></xsl:if>
      <xsl:if test="@QueryMode">
        <xsl:attribute name="QueryMode">
          <xsl:choose>
            <xsl:when test="@QueryMode = 'RealTime'">Real Time</xsl:when>
            <xsl:otherwise><xsl:value-of select="@QueryMode"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:if>
    </Conformance>
  </xsl:template>

  <xsl:template match="Encodings">
    <Encodings>
      <xsl:for-each select="*">
        <Encoding><xsl:value-of select="normalize-space(.)"/></Encoding>
      </xsl:for-each>
    </Encodings>
  </xsl:template>

  <xsl:template match="HL7v2xStaticDef">
    <Message>
      <xsl:if test="@MsgType"><xsl:attribute name="msgtype"><xsl:value-of select="@MsgType"/></xsl:attribute></xsl:if>
      <xsl:if test="@EventType"><xsl:attribute name="eventtype"><xsl:value-of select="@EventType"/></xsl:attribute></xsl:if>
      <xsl:if test="@OrderControl"><xsl:attribute name="ordercontrol"><xsl:value-of select="@OrderControl"/></xsl:attribute></xsl:if>
      <xsl:if test="@EventDesc"><xsl:attribute name="eventdesc"><xsl:value-of select="@EventDesc"/></xsl:attribute></xsl:if>
      <xsl:if test="@MsgStructID"><xsl:attribute name="MsgStructID"><xsl:value-of select="@MsgStructID"/></xsl:attribute></xsl:if>
      <xsl:apply-templates select="Segment | SegGroup"/>
    </Message>
  </xsl:template>

  <xsl:template match="Segment | SegGroup | Field | Component | SubComponent">
    <xsl:copy>
      <xsl:if test="@Name"><xsl:attribute name="name"><xsl:value-of select="@Name"/></xsl:attribute></xsl:if>
      <xsl:if test="@Usage">
        <xsl:attribute name="optionality">
          <xsl:choose>
            <xsl:when test="@Usage = 'X'">NS</xsl:when>
            <xsl:otherwise><xsl:value-of select="@Usage"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:if>
      <xsl:if test="@LongName"><xsl:attribute name="description"><xsl:value-of select="@LongName"/></xsl:attribute></xsl:if>
      <xsl:if test="@Datatype"><xsl:attribute name="datatype"><xsl:value-of select="@Datatype"/></xsl:attribute></xsl:if>
      <xsl:if test="@Length"><xsl:attribute name="length"><xsl:value-of select="@Length"/></xsl:attribute></xsl:if>
      <xsl:if test="@Table"><xsl:attribute name="table"><xsl:value-of select="@Table"/></xsl:attribute></xsl:if>
      <xsl:if test="@Max"><xsl:attribute name="max"><xsl:value-of select="@Max"/></xsl:attribute></xsl:if>
      <xsl:if test="@Min"><xsl:attribute name="min"><xsl:value-of select="@Min"/></xsl:attribute></xsl:if>
      <xsl:if test="Reference"><xsl:attribute name="reference"><xsl:value-of select="normalize-space(Reference)"/></xsl:attribute></xsl:if>
      <xsl:if test="@ItemNo"><xsl:attribute name="itemno"><xsl:value-of select="@ItemNo"/></xsl:attribute></xsl:if>
      <xsl:if test="Predicate"><xsl:attribute name="predicate"><xsl:value-of select="Predicate"/></xsl:attribute></xsl:if>
      <xsl:if test="@ConstantValue"><xsl:attribute name="ConstantValue"><xsl:value-of select="@ConstantValue"/></xsl:attribute></xsl:if>
      <xsl:if test="ImpNote">
        <ImpNote>
          <xsl:for-each select="ImpNote">
            <xsl:call-template name="paragraphs"><xsl:with-param name="text" select="string(.)"/></xsl:call-template>
          </xsl:for-each>
        </ImpNote>
      </xsl:if>
      <xsl:apply-templates select="SegGroup | Segment | Field | Component | SubComponent"/>
      <!-- Values only for an element without parts: the import puts them on the element added last. -->
      <xsl:if test="(DataValues or @ConstantValue) and not(Component | SubComponent | Field | Segment | SegGroup)">
        <DataValues>
          <xsl:choose>
            <xsl:when test="@ConstantValue"><xsl:attribute name="exvalue"><xsl:value-of select="@ConstantValue"/></xsl:attribute></xsl:when>
            <xsl:when test="DataValues/@ExValue"><xsl:attribute name="exvalue"><xsl:value-of select="DataValues[1]/@ExValue"/></xsl:attribute></xsl:when>
          </xsl:choose>
        </DataValues>
      </xsl:if>
    </xsl:copy>
  </xsl:template>

  <!-- One <p> per non-empty line of the note. -->
  <xsl:template name="paragraphs">
    <xsl:param name="text"/>
    <xsl:variable name="line" select="substring-before(concat($text, '&#10;'), '&#10;')"/>
    <xsl:variable name="rest" select="substring-after($text, '&#10;')"/>
    <xsl:if test="normalize-space($line) != ''">
      <p><xsl:value-of select="normalize-space($line)"/></p>
    </xsl:if>
    <xsl:if test="$rest != ''">
      <xsl:call-template name="paragraphs"><xsl:with-param name="text" select="$rest"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
