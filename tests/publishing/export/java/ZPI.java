package ca.uhn.hl7v2.model.v25.segment;

import ca.uhn.hl7v2.HL7Exception;
import ca.uhn.hl7v2.model.AbstractSegment;
import ca.uhn.hl7v2.model.Group;
import ca.uhn.hl7v2.parser.ModelClassFactory;
import ca.uhn.hl7v2.model.v25.datatype.*;

/**
 * The ZPI segment.
 */
public class ZPI extends AbstractSegment {

    public ZPI(Group parent, ModelClassFactory factory) {
        super(parent, factory);
        try {
            this.add(ST.class, false, 1, 20, new Object[]{ getMessage() }, "Nickname");
            this.add(CE.class, false, 0, 250, new Object[]{ getMessage() }, "Codes");
            this.add(NM.class, true, 1, 10, new Object[]{ getMessage() }, "Visit Count");
        } catch (HL7Exception e) {
            throw new IllegalStateException("The fields of ZPI cannot be made", e);
        }
    }

    public ST getZPI1_Nickname() throws HL7Exception {
        return (ST) getField(1, 0);
    }

    public CE getZPI2_Codes(int rep) throws HL7Exception {
        return (CE) getField(2, rep);
    }

    public NM getZPI3_VisitCount() throws HL7Exception {
        return (NM) getField(3, 0);
    }
}

