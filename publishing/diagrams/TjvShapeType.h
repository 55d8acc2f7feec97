#pragma once
// The figures of the diagram shape control and its gradient patterns. Both are stored by name and
// by value in diagrams: neither the names nor their order may change.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

enum TjvShapeType : quint8 {
    jstRectangle, jstSquare, jstRoundRect, jstRoundSquare, jstEllipse, jstCircle, jstValve, jstValveUp,
    jstHouse, jstTriangleRight, jstTriangleUp, jstTriangleLeft, jstTriangleDown, jstArrowRight, jstArrowUp,
    jstArrowLeft, jstArrowDown, jstDiamond, jstOctagon, jstHexagon, jstHexagonFlat, jstUBarUp, jstUBarLeft,
    jstUBarDown, jstUBarRight, jstChairLeft, jstChairRight, jstBowlLeft, jstBowlRight, jstBowlDown, jstBowlUp,
    jstIBar, jstHBar, jst4Point, jstWaggle, jstCloudLeft, jstCloudRight, jstDoubleOval, jstDoubleOvalV,
    jstTorus, jstFrame, jstFrameNarrow, jstLBarUpLeft, jstLBarUpRight, jstLBarLeft, jstLBarRight,
    jst2HoleHoriz, jst2HoleVert, jstCubeUpRight, jstCubeUpLeft, jstCubeDownRight, jstCubeDownLeft,
    jstCubeHalf, jstRoofRight, jstRoofLeft, jstRoofFront, jstRoofBack, jstPyramid, jstMoret, jstZ, jstN,
    jstMatta, jstPistacheTop, jstPistacheBottom, jstPistacheLeft, jstPistacheRight, jst1Hole, jst1HoleBig,
    jstflower
};

enum TjvFillDirection : quint8 {
    jgdUp, jgdDown, jgdLeft, jgdRight, jgdRectOut, jgdRectIn, jgdHorizCenter, jgdVertCenter, jgdCircOut,
    jgdCircIn, jgdNWSE, jgdNESW, jgdSENW, jgdSWNE, jgdUright, jgdULeft, jgdUUp, jgdUDown, jgdRCMix,
    jgdRCModulo, jgdQuatro, jgdDuo, jgdLNE, jgdLNW, jgdUpDown, jgdLeftRight
};

namespace QvShapes {

constexpr int kShapeTypeCount = jstflower + 1;
constexpr int kFillDirectionCount = jgdLeftRight + 1;

// The identifiers in value order ("jstRectangle" ... "jstflower", "jgdUp" ... "jgdLeftRight").
const QStringList& shapeTypeNames();
const QStringList& fillDirectionNames();

// The value of an identifier, compared exactly; none for a name that is not one.
std::optional<TjvShapeType> shapeTypeFromName(const QString& name);
std::optional<TjvFillDirection> fillDirectionFromName(const QString& name);

}  // namespace QvShapes
