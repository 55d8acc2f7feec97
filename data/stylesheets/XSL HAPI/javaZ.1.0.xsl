<?xml version="1.0" encoding="UTF-8"?>
<!-- A sample class generation stylesheet: the first Segment of a published HL7 v2.x conformance
     profile as a Java source file for the Java HL7 toolkit's message model. The class bears the
     segment's name, lies in the model package of the profile's HL7 version (dots dropped: 2.5.1
     gives v251) and extends the toolkit's abstract segment class. Each Field becomes one added
     field (its data type class, required for usage R, repetitions from Max with "*" as 0 for
     unbounded, its length) and one getter named get + segment + position + "_" + the field's name
     in letters and digits, so that no two getters clash. A data type that is no Java name is read
     as Varies. Users keep their own copy in the library folder and may change it freely. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:strip-space elements="*"/>

  <xsl:variable name="letters" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'"/>
  <xsl:variable name="digits" select="'0123456789'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="(//Segment)[1]"/>
  </xsl:template>

  <xsl:template match="Segment">
    <xsl:variable name="version">
      <xsl:call-template name="alnum"><xsl:with-param name="text" select="/*/@HL7Version"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="model" select="concat('ca.uhn.hl7v2.model.v', $version)"/>
    <xsl:text>package </xsl:text><xsl:value-of select="$model"/><xsl:text>.segment;

import ca.uhn.hl7v2.HL7Exception;
import ca.uhn.hl7v2.model.AbstractSegment;
import ca.uhn.hl7v2.model.Group;
import ca.uhn.hl7v2.parser.ModelClassFactory;
import </xsl:text><xsl:value-of select="$model"/><xsl:text>.datatype.*;

/**
 * The </xsl:text><xsl:value-of select="@Name"/><xsl:text> segment.
 */
public class </xsl:text><xsl:value-of select="@Name"/><xsl:text> extends AbstractSegment {

    public </xsl:text><xsl:value-of select="@Name"/><xsl:text>(Group parent, ModelClassFactory factory) {
        super(parent, factory);
        try {
</xsl:text>
    <xsl:apply-templates select="Field" mode="add"/>
    <xsl:text>        } catch (HL7Exception e) {
            throw new IllegalStateException("The fields of </xsl:text><xsl:value-of select="@Name"/><xsl:text> cannot be made", e);
        }
    }
</xsl:text>
    <xsl:apply-templates select="Field" mode="getter"/>
    <xsl:text>}
</xsl:text>
  </xsl:template>

  <!-- this.add(type, required, repetitions, length, arguments, name); -->
  <xsl:template match="Field" mode="add">
    <xsl:text>            this.add(</xsl:text>
    <xsl:call-template name="type"/>
    <xsl:text>.class, </xsl:text>
    <xsl:value-of select="@Usage = 'R'"/>
    <xsl:text>, </xsl:text>
    <xsl:choose>
      <xsl:when test="@Max = '*'">0</xsl:when>
      <xsl:when test="string(number(@Max)) != 'NaN'"><xsl:value-of select="number(@Max)"/></xsl:when>
      <xsl:otherwise>1</xsl:otherwise>
    </xsl:choose>
    <xsl:text>, </xsl:text>
    <xsl:choose>
      <xsl:when test="string(number(@Length)) != 'NaN'"><xsl:value-of select="number(@Length)"/></xsl:when>
      <xsl:otherwise>0</xsl:otherwise>
    </xsl:choose>
    <xsl:text>, new Object[]{ getMessage() }, "</xsl:text>
    <xsl:value-of select="normalize-space(translate(@Name, '&quot;\&#9;&#10;&#13;', '     '))"/>
    <xsl:text>");
</xsl:text>
  </xsl:template>

  <!-- A repeating field's getter takes the repetition; any other's reads the first. -->
  <xsl:template match="Field" mode="getter">
    <xsl:variable name="type"><xsl:call-template name="type"/></xsl:variable>
    <xsl:variable name="name">
      <xsl:call-template name="alnum"><xsl:with-param name="text" select="@Name"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="repeating" select="@Max != '1' and string(@Max) != ''"/>
    <xsl:text>
    public </xsl:text><xsl:value-of select="$type"/>
    <xsl:text> get</xsl:text><xsl:value-of select="concat(../@Name, position(), '_', $name)"/>
    <xsl:choose>
      <xsl:when test="$repeating">(int rep)</xsl:when>
      <xsl:otherwise>()</xsl:otherwise>
    </xsl:choose>
    <xsl:text> throws HL7Exception {
        return (</xsl:text><xsl:value-of select="$type"/><xsl:text>) getField(</xsl:text>
    <xsl:value-of select="position()"/>
    <xsl:choose>
      <xsl:when test="$repeating">, rep</xsl:when>
      <xsl:otherwise>, 0</xsl:otherwise>
    </xsl:choose>
    <xsl:text>);
    }
</xsl:text>
  </xsl:template>

  <!-- The data type's class: its name in letters, digits and "_", or Varies. -->
  <xsl:template name="type">
    <xsl:variable name="clean" select="translate(@Datatype, translate(@Datatype, concat($letters, $digits, '_'), ''), '')"/>
    <xsl:choose>
      <xsl:when test="$clean = '' or translate($clean, 'VARIES', 'varies') = 'varies'">Varies</xsl:when>
      <xsl:when test="not(contains($letters, substring($clean, 1, 1)))">Varies</xsl:when>
      <xsl:otherwise><xsl:value-of select="$clean"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- text with every character but letters and digits left out. -->
  <xsl:template name="alnum">
    <xsl:param name="text"/>
    <xsl:value-of select="translate($text, translate($text, concat($letters, $digits), ''), '')"/>
  </xsl:template>
</xsl:stylesheet>
