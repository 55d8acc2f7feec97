// Parses the Java files named on the command line with the JDK's compiler API, without compiling
// them (their imports need jars that are not at hand): prints every error and exits with 1 when a
// file does not parse, with 2 when the runtime has no compiler.
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.util.JavacTask;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

public class ParseJava {
    public static void main(String[] args) throws Exception {
        JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
        if (compiler == null) {
            System.err.println("This Java runtime has no compiler");
            System.exit(2);
        }
        DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
        try (StandardJavaFileManager files = compiler.getStandardFileManager(diagnostics, null, null)) {
            JavacTask task = (JavacTask) compiler.getTask(null, files, diagnostics, null, null,
                                                          files.getJavaFileObjects(args));
            int units = 0;
            for (CompilationUnitTree unit : task.parse())
                ++units;
            boolean failed = units != args.length;
            for (Diagnostic<? extends JavaFileObject> d : diagnostics.getDiagnostics()) {
                if (d.getKind() == Diagnostic.Kind.ERROR) {
                    System.err.println(d);
                    failed = true;
                }
            }
            System.out.println("parsed " + units + " of " + args.length);
            System.exit(failed ? 1 : 0);
        }
    }
}
