#pragma once
// A small conformance profile in the public registry format, written by the tests that import it:
// a comment before the root; MSH with a constant field; a group holding PID (a repeating CX field
// with components and a subcomponent, a field of usage X, a conditional field with a predicate)
// and an optional repeating NTE without a repeatable attribute; two-paragraph notes.

#include <QFile>
#include <QString>

inline const char* const kRegistryProfileXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written for the import tests -->
<HL7v2xConformanceProfile HL7Version="2.5.1" ProfileType="Implementation" Identifier="2.16.840.1.9999.7">
  <MetaData Name="Lab results" OrgName="Test Org" Version="1.2" Status="Draft"/>
  <ImpNote>Results go to the ward.
Corrections follow as new messages.</ImpNote>
  <UseCase>
    <Purpose>results</Purpose>
    <Actor Name="Lab">sends results</Actor>
    <PreCondition>an order exists</PreCondition>
  </UseCase>
  <Encodings><Encoding>ER7</Encoding><Encoding>XML</Encoding></Encodings>
  <DynamicDef AccAck="ER" AppAck="NE" MsgAckMode="Immediate" QueryMessageType="Response" QueryMode="RealTime"/>
  <HL7v2xStaticDef MsgType="ORU" EventType="R01" MsgStructID="ORU_R01" EventDesc="Unsolicited results" Role="Receiver">
    <Segment Name="MSH" LongName="Message Header" Usage="R" Min="1" Max="1">
      <Field Name="Field Separator" Usage="R" Min="1" Max="1" Datatype="ST" Length="1" ItemNo="00001" ConstantValue="|">
        <Reference>2.15.9.1</Reference>
        <DataValues ExValue="^"/>
      </Field>
      <Field Name="Sending Facility" Usage="RE" Min="0" Max="1" Datatype="ST" Length="20" ItemNo="00004">
        <DataValues ExValue="LAB"/>
      </Field>
    </Segment>
    <SegGroup Name="PATIENT" LongName="Patient" Usage="O" Min="0" Max="1">
      <Segment Name="PID" LongName="Patient Identification" Usage="R" Min="1" Max="1">
        <ImpNote>Patient first.
Then the visit.</ImpNote>
        <Field Name="Patient Identifier List" Usage="R" Min="1" Max="*" Datatype="CX" Length="250" ItemNo="00106">
          <Component Name="ID Number" Usage="R" Datatype="ST" Length="15"/>
          <Component Name="Assigning Authority" Usage="O" Datatype="HD" Length="227">
            <SubComponent Name="Namespace ID" Usage="O" Datatype="IS" Length="20" Table="0363"/>
          </Component>
        </Field>
        <Field Name="Alternate Patient ID" Usage="X" Min="0" Max="*" Datatype="CX" Length="20" ItemNo="00107"/>
        <Field Name="Mother's Maiden Name" Usage="C" Min="0" Max="1" Datatype="XPN" Length="250" ItemNo="00109">
          <Predicate>PID-8 is F</Predicate>
        </Field>
      </Segment>
      <Segment Name="NTE" LongName="Notes and Comments" Usage="O" Min="0" Max="*">
        <Field Name="Comment" Usage="O" Min="0" Max="3" Datatype="FT" Length="65536" ItemNo="00098"/>
      </Segment>
    </SegGroup>
  </HL7v2xStaticDef>
</HL7v2xConformanceProfile>
)";

inline bool writeRegistryFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
