#include <gtest/gtest.h>

#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

TEST(GLRecorder, KeepsCallsWithTheNameStackInForce) {
  GLRecorder gl;
  gl.InitNames();
  gl.PushName(7);
  gl.LoadName(9);
  gl.PushName(3);
  const double v[3] = {1, 2, 3};
  gl.Begin(GL_LINES);
  gl.Vertex3dv(v);
  gl.End();
  gl.PopName();
  gl.PopName();

  EXPECT_EQ(gl.Sequence(), (std::vector<std::string>{"InitNames", "PushName", "LoadName", "PushName", "Begin",
                                                     "Vertex3dv", "End", "PopName", "PopName"}));
  const GLCall vertex = gl.CallsNamed("Vertex3dv").at(0);
  EXPECT_EQ(vertex.Args, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(vertex.Names, (std::vector<GLuint>{9, 3}));
  EXPECT_TRUE(gl.NameStack().empty());
  EXPECT_EQ(gl.NameStackUnderflows(), 0);
  EXPECT_EQ(gl.CallsNamed("Begin").at(0).Args.at(0), GL_LINES);
}

TEST(GLRecorder, CountsUnbalancedNameCalls) {
  GLRecorder gl;
  gl.PopName();
  gl.LoadName(1);
  EXPECT_EQ(gl.NameStackUnderflows(), 2);
}

TEST(CurrentGL, ScopeMakesAnInterfaceCurrentAndRestoresThePrevious) {
  GLRecorder outer, inner;
  CurrentGL().Begin(GL_POINTS);  // the sink: ignored
  {
    GLScope a(outer);
    CurrentGL().Begin(GL_POINTS);
    {
      GLScope b(inner);
      CurrentGL().End();
    }
    CurrentGL().End();
  }
  CurrentGL().End();
  EXPECT_EQ(outer.Sequence(), (std::vector<std::string>{"Begin", "End"}));
  EXPECT_EQ(inner.Sequence(), (std::vector<std::string>{"End"}));
}

}  // namespace
}  // namespace cvp
