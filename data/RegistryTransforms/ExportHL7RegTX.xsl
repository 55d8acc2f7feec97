<?xml version="1.0" encoding="UTF-8"?>
<!-- The profile document XML (Specification: header attributes and notes, UseCase, Conformance,
     Message with its Segment, SegGroup, Field, Component and SubComponent elements) turned into a
     published HL7 v2.x XML conformance profile, the shape ImportHL7RegTX.xsl reads back.
     Empty attributes are left out, so a reader's defaults apply; a usage of "NS" is published as
     "X"; notes become one line per paragraph. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:strip-space elements="*"/>

  <xsl:template match="/">
    <xsl:apply-templates select="Specification"/>
  </xsl:template>

  <xsl:template match="Specification">
    <HL7v2xConformanceProfile>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'HL7Version'"/><xsl:with-param name="value" select="@HL7Version"/></xsl:call-template>
      <xsl:if test="normalize-space(@ConformanceType) != ''">
        <xsl:attribute name="ProfileType">
          <xsl:choose>
            <xsl:when test="@ConformanceType = 'Implementable'">Implementation</xsl:when>
            <xsl:otherwise><xsl:value-of select="@ConformanceType"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:if>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'Identifier'"/><xsl:with-param name="value" select="@HL7OID"/></xsl:call-template>
      <MetaData>
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'Name'"/><xsl:with-param name="value" select="@SpecName"/></xsl:call-template>
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'OrgName'"/><xsl:with-param name="value" select="@OrgName"/></xsl:call-template>
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'Version'"/><xsl:with-param name="value" select="@SpecVersion"/></xsl:call-template>
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'Status'"/><xsl:with-param name="value" select="@Status"/></xsl:call-template>
      </MetaData>
      <xsl:apply-templates select="ImpNote"/>
      <xsl:apply-templates select="UseCase"/>
      <Encodings>
        <xsl:choose>
          <xsl:when test="Encodings/*">
            <xsl:for-each select="Encodings/*"><Encoding><xsl:value-of select="normalize-space(.)"/></Encoding></xsl:for-each>
          </xsl:when>
          <xsl:otherwise><Encoding>ER7</Encoding></xsl:otherwise>
        </xsl:choose>
      </Encodings>
      <xsl:apply-templates select="Conformance[1]"/>
      <xsl:apply-templates select="Message[1]"/>
    </HL7v2xConformanceProfile>
  </xsl:template>

  <!-- The use case's name=value items, each kind under its own element. -->
  <xsl:template match="UseCase">
    <xsl:if test="*">
      <UseCase>
        <xsl:for-each select="*">
          <xsl:variable name="kind">
            <xsl:choose>
              <xsl:when test="local-name() = 'DerivativeEvent'">DerivedEvent</xsl:when>
              <xsl:otherwise><xsl:value-of select="local-name()"/></xsl:otherwise>
            </xsl:choose>
          </xsl:variable>
          <xsl:element name="{$kind}">
            <xsl:if test="$kind = 'Actor' and normalize-space(@name) != ''">
              <xsl:attribute name="Name"><xsl:value-of select="@name"/></xsl:attribute>
            </xsl:if>
            <xsl:value-of select="@value"/>
          </xsl:element>
        </xsl:for-each>
      </UseCase>
    </xsl:if>
  </xsl:template>

  <xsl:template match="Conformance">
    <DynamicDef>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'AccAck'"/><xsl:with-param name="value" select="@AccAck"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'AppAck'"/><xsl:with-param name="value" select="@AppAck"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'MsgAckMode'"/><xsl:with-param name="value" select="@MsgAckMode"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'QueryMessageType'"/><xsl:with-param name="value" select="@QueryStatus"/></xsl:call-template>
      <xsl:if test="normalize-space(@QueryMode) != ''">
        <xsl:attribute name="QueryMode">
          <xsl:choose>
            <xsl:when test="@QueryMode = 'Real Time'">RealTime</xsl:when>
            <xsl:otherwise><xsl:value-of select="@QueryMode"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:if>
    </DynamicDef>
  </xsl:template>

  <xsl:template match="Message">
    <HL7v2xStaticDef>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'MsgType'"/><xsl:with-param name="value" select="@MsgType"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'EventType'"/><xsl:with-param name="value" select="@EventType"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'OrderControl'"/><xsl:with-param name="value" select="@OrderControl"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'MsgStructID'"/><xsl:with-param name="value" select="@MsgStructID"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'EventDesc'"/><xsl:with-param name="value" select="@EventDesc"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'Role'"/><xsl:with-param name="value" select="../@Role"/></xsl:call-template>
      <xsl:apply-templates select="Segment | SegGroup"/>
    </HL7v2xStaticDef>
  </xsl:template>

  <xsl:template match="Segment | SegGroup | Field | Component | SubComponent">
    <xsl:copy>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'Name'"/><xsl:with-param name="value" select="@Name"/></xsl:call-template>
      <xsl:choose>
        <xsl:when test="self::SegGroup and normalize-space(@LongName) != ''">
          <xsl:attribute name="LongName"><xsl:value-of select="@LongName"/></xsl:attribute>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="attr"><xsl:with-param name="name" select="'LongName'"/><xsl:with-param name="value" select="@Description"/></xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:if test="normalize-space(@Optionality) != ''">
        <xsl:attribute name="Usage">
          <xsl:choose>
            <xsl:when test="@Optionality = 'NS'">X</xsl:when>
            <xsl:otherwise><xsl:value-of select="@Optionality"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:if>
      <xsl:if test="self::Segment or self::SegGroup or self::Field">
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'Min'"/><xsl:with-param name="value" select="@Min"/></xsl:call-template>
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'Max'"/><xsl:with-param name="value" select="@Max"/></xsl:call-template>
      </xsl:if>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'Datatype'"/><xsl:with-param name="value" select="@Datatype"/></xsl:call-template>
      <xsl:if test="@Length != '0'">
        <xsl:call-template name="attr"><xsl:with-param name="name" select="'Length'"/><xsl:with-param name="value" select="@Length"/></xsl:call-template>
      </xsl:if>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'Table'"/><xsl:with-param name="value" select="@Table"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'ItemNo'"/><xsl:with-param name="value" select="@ItemNo"/></xsl:call-template>
      <xsl:call-template name="attr"><xsl:with-param name="name" select="'ConstantValue'"/><xsl:with-param name="value" select="@ConstantValue"/></xsl:call-template>
      <xsl:apply-templates select="ImpNote"/>
      <xsl:if test="normalize-space(@Predicate) != ''"><Predicate><xsl:value-of select="@Predicate"/></Predicate></xsl:if>
      <xsl:if test="normalize-space(@Reference) != ''"><Reference><xsl:value-of select="@Reference"/></Reference></xsl:if>
      <xsl:apply-templates select="SegGroup | Segment | Field | Component | SubComponent"/>
      <xsl:if test="normalize-space(DataValues/@ExValue) != '' and not(@ConstantValue)">
        <DataValues ExValue="{DataValues/@ExValue}"/>
      </xsl:if>
    </xsl:copy>
  </xsl:template>

  <!-- A note's paragraphs as the lines of one text. -->
  <xsl:template match="ImpNote">
    <ImpNote>
      <xsl:for-each select="Paragraph | p">
        <xsl:if test="position() > 1"><xsl:text>&#10;</xsl:text></xsl:if>
        <xsl:value-of select="normalize-space(.)"/>
      </xsl:for-each>
      <xsl:if test="not(Paragraph | p)"><xsl:value-of select="normalize-space(.)"/></xsl:if>
    </ImpNote>
  </xsl:template>

  <!-- An attribute of that name when the value is not empty. -->
  <xsl:template name="attr">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="normalize-space($value) != ''">
      <xsl:attribute name="{$name}"><xsl:value-of select="$value"/></xsl:attribute>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
