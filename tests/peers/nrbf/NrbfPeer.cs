// The other side of the save-file peer check: the game's record classes as
// the platform declares them, in an assembly named "Assembly-CSharp", written
// and read with the runtime's own BinaryFormatter.
//
//   mono NrbfPeer.exe write TREE FILE    serialises the named tree to FILE
//   mono NrbfPeer.exe check TREE FILE    deserialises FILE and compares it
//                                        with the named tree (exit 1 on a
//                                        difference, naming it)
//   mono NrbfPeer.exe time TREE N        times N in-memory writes and reads
//   mono NrbfPeer.exe dump save FILE     deserialises a saved game and prints
//                                        it as JSON, shaped as velmor-save
//                                        dump prints it
//
// The trees are built here exactly as tests/peers/nrbf/SampleTrees.h builds
// them on our side; keep the two in step.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("0.0.0.0")]

namespace Velmor
{
    [Serializable]
    public class MyVector3
    {
        public float x;
        public float y;
        public float z;
        public MyVector3() { }
        public MyVector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
    }

    [Serializable]
    public class MyQuaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;
        public MyQuaternion() { }
        public MyQuaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
    }

    [Serializable]
    public class BaseObjectData
    {
        public string className = "";
        public string objectId = "";
        public string prefabName = "";
        public string originLevel = "";
        public string currentLevel = "";
        public string isPossessible = "";
        public string isKinematic = "";
        public MyVector3 position = new MyVector3();
        public MyQuaternion rotation = new MyQuaternion();
    }

    [Serializable]
    public class BaseObjectDataWithId
    {
        public string id;
        public BaseObjectData obj;
    }

    [Serializable]
    public class SaveGameData
    {
        public string curLevel;
        public int version;
        public List<string> rooms = new List<string>();
        public List<string> codex = new List<string>();
        public List<string> enigmas = new List<string>();
        public List<string> readJournalEntries = new List<string>();
        public List<string> cutscenes = new List<string>();
        public List<BaseObjectDataWithId> objects = new List<BaseObjectDataWithId>();
    }
}

[Serializable]
public class GameSettings
{
    private float Sound = 1;
    private float Music = 1;
    public float brightness = 0;
    public string language = "English";

    public float sound { get { return Sound; } set { Sound = value; } }
    public float music { get { return Music; } set { Music = value; } }
}

public static class Trees
{
    static float Bits(int bits) { return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0); }

    static string Room(int i) { return string.Format("{0:D2}_{1:D2}_ROOM{2}", i / 20, i % 20, i); }

    static Velmor.BaseObjectData Obj(int i, string level)
    {
        var o = new Velmor.BaseObjectData();
        o.className = i % 3 == 0 ? "" : "BaseObjectData";
        o.objectId = "obj_" + i;
        o.prefabName = "obj_" + i;
        o.originLevel = level;
        o.currentLevel = i % 4 == 0 ? Room(i + 1) : level;
        o.isPossessible = i % 2 == 0 ? "1" : "0";
        o.isKinematic = i % 5 == 0 ? "1" : "0";
        o.position = new Velmor.MyVector3((i % 97) * 0.5f - 20.25f, i * 0.125f, -(i % 7));
        o.rotation = new Velmor.MyQuaternion(0, 0, i % 2 == 0 ? 0.70710677f : 0, i % 2 == 0 ? 0.70710677f : 1);
        return o;
    }

    static Velmor.BaseObjectDataWithId Entry(Velmor.BaseObjectData o)
    {
        var e = new Velmor.BaseObjectDataWithId();
        e.id = o.objectId;
        e.obj = o;
        return e;
    }

    static Velmor.SaveGameData Sized(int rooms, int codex, int enigmas, int journal, int cutscenes, int objects)
    {
        var s = new Velmor.SaveGameData();
        s.curLevel = Room(rooms / 2);
        s.version = 10;
        for (int i = 0; i < rooms; ++i) s.rooms.Add(Room(i));
        for (int i = 0; i < codex; ++i) s.codex.Add(string.Format("{0:D2}_page_{1}", i % 6, i));
        for (int i = 0; i < enigmas; ++i) s.enigmas.Add(Room(i % rooms) + "_E" + i);
        for (int i = 0; i < journal; ++i) s.readJournalEntries.Add("journal_step_" + i);
        for (int i = 0; i < cutscenes; ++i) s.cutscenes.Add("cutscene_" + i);
        for (int i = 0; i < objects; ++i) s.objects.Add(Entry(Obj(i, Room(i % rooms))));
        return s;
    }

    public static object Build(string name)
    {
        switch (name)
        {
            case "empty":
                return new Velmor.SaveGameData();
            case "typical":
                return Sized(20, 9, 40, 6, 8, 15);
            case "large":
                return Sized(114, 102, 400, 60, 80, 300);
            case "nulls":
            {
                var s = new Velmor.SaveGameData();
                s.version = -7;
                s.rooms.Add("00_01_depart");
                s.rooms.Add(null);
                s.rooms.Add("");
                s.rooms.Add(null);
                s.rooms.Add(null);
                s.codex = null;
                s.enigmas = new List<string>(7);
                s.enigmas.Add("a");
                s.enigmas.Add("b");
                s.enigmas.Add("c");
                s.enigmas.Add("d");
                s.enigmas.Remove("b");
                s.readJournalEntries = new List<string>(9);
                s.cutscenes = new List<string>(5);
                for (int i = 0; i < 5; ++i) s.cutscenes.Add("tuto" + i);
                s.objects = new List<Velmor.BaseObjectDataWithId>(3);
                var odd = new Velmor.BaseObjectData();
                odd.className = null;
                odd.objectId = "odd";
                odd.prefabName = null;
                odd.isKinematic = "yes";
                odd.position = new Velmor.MyVector3(Bits(0x7fc00000), Bits(unchecked((int)0x80000000)), Bits(0x7f800000));
                odd.rotation = new Velmor.MyQuaternion(Bits(unchecked((int)0xff800000)), Bits(1), Bits(0x7f7fffff), 0.1f);
                s.objects.Add(Entry(odd));
                s.objects.Add(null);
                var bare = new Velmor.BaseObjectDataWithId();
                bare.id = "bare";
                s.objects.Add(bare);
                var fresh = new Velmor.BaseObjectDataWithId();
                fresh.obj = new Velmor.BaseObjectData();
                s.objects.Add(fresh);
                return s;
            }
            case "french":
            {
                var s = new Velmor.SaveGameData();
                s.curLevel = "02_07_SACRISTIE";
                s.rooms.Add("02_07_SACRISTIE");
                s.rooms.Add("03_01_ÉGLISE");
                s.codex.Add("lettre_d'Élias_œuvre");
                s.enigmas.Add("Chargement…");
                s.readJournalEntries.Add("Sauvegarde...");
                s.cutscenes.Add("fantôme 👻 à l'été");
                var o = Obj(1, "02_07_SACRISTIE");
                o.prefabName = "chandelier_doré";
                s.objects.Add(Entry(o));
                return s;
            }
            case "settings-default":
                return new GameSettings();
            case "settings-french":
            {
                var g = new GameSettings();
                g.sound = -1;
                g.music = 0.35f;
                g.brightness = 0.2f;
                g.language = "French";
                return g;
            }
            case "settings-odd":
            {
                var g = new GameSettings();
                g.sound = Bits(unchecked((int)0x80000000));
                g.music = Bits(0x7fc00000);
                g.brightness = Bits(0x7f800000);
                g.language = null;
                return g;
            }
        }
        throw new ArgumentException("unknown tree " + name);
    }
}

public static class Compare
{
    static int Bits(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0); }

    static void Fail(string where, object want, object got)
    {
        throw new Exception(where + ": expected " + Show(want) + ", found " + Show(got));
    }

    static string Show(object o) { return o == null ? "null" : "\"" + o + "\""; }

    static void Text(string where, string want, string got)
    {
        if (want != got) Fail(where, want, got);
    }

    static void Single(string where, float want, float got)
    {
        if (Bits(want) != Bits(got)) Fail(where, want.ToString("R") + " (bits " + Bits(want).ToString("x8") + ")", got.ToString("R") + " (bits " + Bits(got).ToString("x8") + ")");
    }

    static int Version<T>(List<T> l)
    {
        var f = typeof(List<T>).GetField("_version", BindingFlags.NonPublic | BindingFlags.Instance);
        return (int)f.GetValue(l);
    }

    static void Shape<T>(string where, List<T> want, List<T> got)
    {
        if (want.Count != got.Count) Fail(where + ".Count", want.Count, got.Count);
        if (want.Capacity != got.Capacity) Fail(where + ".Capacity", want.Capacity, got.Capacity);
        if (Version(want) != Version(got)) Fail(where + "._version", Version(want), Version(got));
    }

    static void TextList(string where, List<string> want, List<string> got)
    {
        if ((want == null) != (got == null)) Fail(where, want == null ? null : "a list", got == null ? null : "a list");
        if (want == null) return;
        Shape(where, want, got);
        for (int i = 0; i < want.Count; ++i) Text(where + "[" + i + "]", want[i], got[i]);
    }

    static void Obj(string where, Velmor.BaseObjectData want, Velmor.BaseObjectData got)
    {
        if ((want == null) != (got == null)) Fail(where, want == null ? null : "an object", got == null ? null : "an object");
        if (want == null) return;
        Text(where + ".className", want.className, got.className);
        Text(where + ".objectId", want.objectId, got.objectId);
        Text(where + ".prefabName", want.prefabName, got.prefabName);
        Text(where + ".originLevel", want.originLevel, got.originLevel);
        Text(where + ".currentLevel", want.currentLevel, got.currentLevel);
        Text(where + ".isPossessible", want.isPossessible, got.isPossessible);
        Text(where + ".isKinematic", want.isKinematic, got.isKinematic);
        if (got.position == null) Fail(where + ".position", "a vector", null);
        Single(where + ".position.x", want.position.x, got.position.x);
        Single(where + ".position.y", want.position.y, got.position.y);
        Single(where + ".position.z", want.position.z, got.position.z);
        if (got.rotation == null) Fail(where + ".rotation", "a quaternion", null);
        Single(where + ".rotation.x", want.rotation.x, got.rotation.x);
        Single(where + ".rotation.y", want.rotation.y, got.rotation.y);
        Single(where + ".rotation.z", want.rotation.z, got.rotation.z);
        Single(where + ".rotation.w", want.rotation.w, got.rotation.w);
    }

    public static void Same(object want, object got)
    {
        if (want is GameSettings)
        {
            var w = (GameSettings)want;
            var g = got as GameSettings;
            if (g == null) Fail("root", "GameSettings", got == null ? null : got.GetType().FullName);
            Single("Sound", w.sound, g.sound);
            Single("Music", w.music, g.music);
            Single("brightness", w.brightness, g.brightness);
            Text("language", w.language, g.language);
            return;
        }
        var ws = (Velmor.SaveGameData)want;
        var gs = got as Velmor.SaveGameData;
        if (gs == null) Fail("root", "Velmor.SaveGameData", got == null ? null : got.GetType().FullName);
        Text("curLevel", ws.curLevel, gs.curLevel);
        if (ws.version != gs.version) Fail("version", ws.version, gs.version);
        TextList("rooms", ws.rooms, gs.rooms);
        TextList("codex", ws.codex, gs.codex);
        TextList("enigmas", ws.enigmas, gs.enigmas);
        TextList("readJournalEntries", ws.readJournalEntries, gs.readJournalEntries);
        TextList("cutscenes", ws.cutscenes, gs.cutscenes);
        if ((ws.objects == null) != (gs.objects == null)) Fail("objects", ws.objects == null ? null : "a list", gs.objects == null ? null : "a list");
        if (ws.objects == null) return;
        Shape("objects", ws.objects, gs.objects);
        for (int i = 0; i < ws.objects.Count; ++i)
        {
            string where = "objects[" + i + "]";
            var we = ws.objects[i];
            var ge = gs.objects[i];
            if ((we == null) != (ge == null)) Fail(where, we == null ? null : "an entry", ge == null ? null : "an entry");
            if (we == null) continue;
            Text(where + ".id", we.id, ge.id);
            Obj(where + ".obj", we.obj, ge.obj);
        }
    }
}

public static class Dump
{
    static string Text(string s)
    {
        if (s == null) return "null";
        var b = new StringBuilder("\"");
        foreach (char c in s)
        {
            if (c == '"' || c == '\\') b.Append('\\').Append(c);
            else if (c < ' ') b.AppendFormat("\\u{0:x4}", (int)c);
            else b.Append(c);
        }
        return b.Append('"').ToString();
    }

    static string Single(float f)
    {
        if (float.IsNaN(f) || float.IsInfinity(f)) return Text(f.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        return f.ToString("R", System.Globalization.CultureInfo.InvariantCulture);
    }

    static string List(List<string> l)
    {
        if (l == null) return "null";
        var parts = new List<string>();
        foreach (string s in l) parts.Add(Text(s));
        return "[" + string.Join(", ", parts.ToArray()) + "]";
    }

    static string Obj(Velmor.BaseObjectData o)
    {
        if (o == null) return "null";
        return "{\"className\": " + Text(o.className) + ", \"objectId\": " + Text(o.objectId) +
               ", \"prefabName\": " + Text(o.prefabName) + ", \"originLevel\": " + Text(o.originLevel) +
               ", \"currentLevel\": " + Text(o.currentLevel) + ", \"isPossessible\": " + Text(o.isPossessible) +
               ", \"isKinematic\": " + Text(o.isKinematic) +
               ", \"position\": " + (o.position == null ? "null" : "{\"x\": " + Single(o.position.x) + ", \"y\": " + Single(o.position.y) + ", \"z\": " + Single(o.position.z) + "}") +
               ", \"rotation\": " + (o.rotation == null ? "null" : "{\"x\": " + Single(o.rotation.x) + ", \"y\": " + Single(o.rotation.y) + ", \"z\": " + Single(o.rotation.z) + ", \"w\": " + Single(o.rotation.w) + "}") + "}";
    }

    public static string Save(Velmor.SaveGameData s)
    {
        var objects = new List<string>();
        if (s.objects != null)
            foreach (var e in s.objects)
                objects.Add(e == null ? "null" : "{\"id\": " + Text(e.id) + ", \"obj\": " + Obj(e.obj) + "}");
        return "{\"curLevel\": " + Text(s.curLevel) + ", \"version\": " + s.version +
               ", \"rooms\": " + List(s.rooms) + ", \"codex\": " + List(s.codex) + ", \"enigmas\": " + List(s.enigmas) +
               ", \"readJournalEntries\": " + List(s.readJournalEntries) + ", \"cutscenes\": " + List(s.cutscenes) +
               ", \"objects\": " + (s.objects == null ? "null" : "[" + string.Join(", ", objects.ToArray()) + "]") + "}";
    }
}

public static class Program
{
    public static int Main(string[] args)
    {
        if (args.Length != 3)
        {
            Console.Error.WriteLine("usage: NrbfPeer.exe write|check TREE FILE | time TREE N | dump save FILE");
            return 64;
        }
        try
        {
            var formatter = new BinaryFormatter();
            switch (args[0])
            {
                case "write":
                    using (var f = File.Create(args[2])) formatter.Serialize(f, Trees.Build(args[1]));
                    return 0;
                case "check":
                {
                    object got;
                    using (var f = File.OpenRead(args[2])) got = formatter.Deserialize(f);
                    Compare.Same(Trees.Build(args[1]), got);
                    return 0;
                }
                case "dump":
                {
                    object got;
                    using (var f = File.OpenRead(args[2])) got = formatter.Deserialize(f);
                    var save = got as Velmor.SaveGameData;
                    if (args[1] != "save" || save == null)
                    {
                        Console.Error.WriteLine("dump " + args[1] + ": " + args[2] + " holds " + (got == null ? "nothing" : got.GetType().FullName));
                        return 1;
                    }
                    Console.OutputEncoding = new UTF8Encoding(false);
                    Console.WriteLine(Dump.Save(save));
                    return 0;
                }
                case "time":
                {
                    int n = int.Parse(args[2]);
                    object tree = Trees.Build(args[1]);
                    byte[] bytes = null;
                    // Warm up the runtime's caches and the JIT first.
                    for (int i = 0; i < Math.Max(5, n / 10); ++i)
                    {
                        var m = new MemoryStream();
                        formatter.Serialize(m, tree);
                        bytes = m.ToArray();
                        formatter.Deserialize(new MemoryStream(bytes));
                    }
                    var sw = Stopwatch.StartNew();
                    for (int i = 0; i < n; ++i)
                    {
                        var m = new MemoryStream();
                        formatter.Serialize(m, tree);
                    }
                    double writeUs = sw.Elapsed.TotalMilliseconds * 1000.0 / n;
                    sw.Restart();
                    for (int i = 0; i < n; ++i) formatter.Deserialize(new MemoryStream(bytes));
                    double readUs = sw.Elapsed.TotalMilliseconds * 1000.0 / n;
                    Console.WriteLine("write_us " + writeUs.ToString("F1", System.Globalization.CultureInfo.InvariantCulture));
                    Console.WriteLine("read_us " + readUs.ToString("F1", System.Globalization.CultureInfo.InvariantCulture));
                    Console.WriteLine("bytes " + bytes.Length);
                    return 0;
                }
            }
            Console.Error.WriteLine("unknown command " + args[0]);
            return 64;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine(args[0] + " " + args[1] + ": " + e.Message);
            return 1;
        }
    }
}
