/*
 * Maps the shape figures and gradient patterns to and from their identifier texts. Each name list
 * is built once, on first call, by splitting one space-separated literal, so position i holds the
 * name of value i. The FromName lookups turn a position straight back into an enum value, so the
 * word order must match the enums in the header exactly.
 */
#include "publishing/diagrams/TjvShapeType.h"

namespace QvShapes {

const QStringList& shapeTypeNames() {
    // The literal must hold exactly kShapeTypeCount words in enum order. A missing, extra or
    // misspelt word shifts every later value.
    static const QStringList names = QStringLiteral(
        "jstRectangle jstSquare jstRoundRect jstRoundSquare jstEllipse jstCircle jstValve jstValveUp "
        "jstHouse jstTriangleRight jstTriangleUp jstTriangleLeft jstTriangleDown jstArrowRight jstArrowUp "
        "jstArrowLeft jstArrowDown jstDiamond jstOctagon jstHexagon jstHexagonFlat jstUBarUp jstUBarLeft "
        "jstUBarDown jstUBarRight jstChairLeft jstChairRight jstBowlLeft jstBowlRight jstBowlDown jstBowlUp "
        "jstIBar jstHBar jst4Point jstWaggle jstCloudLeft jstCloudRight jstDoubleOval jstDoubleOvalV "
        "jstTorus jstFrame jstFrameNarrow jstLBarUpLeft jstLBarUpRight jstLBarLeft jstLBarRight "
        "jst2HoleHoriz jst2HoleVert jstCubeUpRight jstCubeUpLeft jstCubeDownRight jstCubeDownLeft "
        "jstCubeHalf jstRoofRight jstRoofLeft jstRoofFront jstRoofBack jstPyramid jstMoret jstZ jstN "
        "jstMatta jstPistacheTop jstPistacheBottom jstPistacheLeft jstPistacheRight jst1Hole jst1HoleBig "
        "jstflower").split(u' ');
    return names;
}

const QStringList& fillDirectionNames() {
    static const QStringList names = QStringLiteral(
        "jgdUp jgdDown jgdLeft jgdRight jgdRectOut jgdRectIn jgdHorizCenter jgdVertCenter jgdCircOut "
        "jgdCircIn jgdNWSE jgdNESW jgdSENW jgdSWNE jgdUright jgdULeft jgdUUp jgdUDown jgdRCMix "
        "jgdRCModulo jgdQuatro jgdDuo jgdLNE jgdLNW jgdUpDown jgdLeftRight").split(u' ');
    return names;
}

std::optional<TjvShapeType> shapeTypeFromName(const QString& name) {
    // indexOf compares case-sensitively, so "jstFlower" is not found; only the exact "jstflower"
    // is.
    const qsizetype index = shapeTypeNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    // The index is below the list size, which equals kShapeTypeCount while the literal matches the
    // enum, so the cast stays in range.
    return TjvShapeType(index);
}

std::optional<TjvFillDirection> fillDirectionFromName(const QString& name) {
    const qsizetype index = fillDirectionNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    // The same rule holds here against kFillDirectionCount and the gradient literal.
    return TjvFillDirection(index);
}

}  // namespace QvShapes
